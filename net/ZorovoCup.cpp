/*
 * Steps the player through four panels, one visible at a time: Register, PhoneNumber, EnterCode
 * and Enter. OpenEnterCode and ResendCode send the number through NetHandler and start the
 * countdown that Update runs; SendCode sends the code under the waiting cover.
 * verificationConfirmed or verificationError then lifts the cover. The member phonenumber carries
 * the number from the sending step to the confirmation, which stores it in userInfo.
 */
#include "net/ZorovoCup.h"

#include <cmath>
#include <cstdio>

#include "net/LeaderboardBtn.h"
#include "net/NetHandler.h"
#include "net/Shell.h"
#include "net/userInfo.h"
#include "platform/Game.h"

// "Get the verification code again"
static const char* kResendInvite = "دریافت مجدد کد تایید";

// Registers the handlers under text names, so a caller by name depends on these exact strings.
ZorovoCup::ZorovoCup() {
    Method("OpenPhoneNumber", [this] { OpenPhoneNumber(); });
    Method("OpenEnterCode", [this] { OpenEnterCode(); });
    Method("ResendCode", [this] { ResendCode(); });
    Method("SendCode", [this] { SendCode(); });
    Method("OpenImageRules", [this] { OpenImageRules(); });
    Method("CloseImageRules", [this] { CloseImageRules(); });
}

void ZorovoCup::Fields(FieldVisitor& v) {
    v.Field("Register", Register);
    v.Field("PhoneNumber", PhoneNumber);
    v.Field("EnterCode", EnterCode);
    v.Field("Enter", Enter);
    v.Field("ImageRules", ImageRules);
    v.Field("InputFieldPhonenumber", InputFieldPhonenumber);
    v.Field("InputFieldverification", InputFieldverification);
    v.Field("WrongCode", WrongCode);
    v.Field("ButtonResendcode", ButtonResendcode);
    v.Field("CupDateText", CupDateText);
    v.Field("Timer", Timer);
    v.Field("phonenumber", phonenumber);
    v.Field("time", time);
    v.Field("StartTimer", StartTimer);
}

// A phone number already held in userInfo skips the verification and leads straight to Enter.
// Without a userInfo the panel starts at Register with an empty date.
void ZorovoCup::OnEnable() {
    userInfo* info = userInfo::instace;
    widgets::SetText(GetGame(), CupDateText, info ? info->CupDateText : "");
    ActivePanel(info && !info->phonenumber.empty() ? Enter : Register);
}

// Rounds down and treats negatives as 0: 119.4 gives "01:59". Minutes wrap at 60, so 3600 seconds
// would show "00:00".
std::string ZorovoCup::TimerText(float seconds) {
    long long s = seconds <= 0 ? 0 : static_cast<long long>(std::floor(seconds));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", (s / 60) % 60, s % 60);
    return buf;
}

void ZorovoCup::Update() {
    if (!StartTimer) return;
    Game& game = GetGame();
    time -= game.time.deltaTime;
    widgets::SetText(game, Timer, TimerText(time));
    // The frame that ends the countdown frees the resend button and puts time back to 120 for the
    // next run. The invitation is set last so that it replaces the "00:00" just written.
    if (time <= 0) {
        widgets::SetInteractable(game, ButtonResendcode, true);
        StartTimer = false;
        time = 120;
        widgets::SetText(game, Timer, kResendInvite);
    }
}

// Hides all four before showing obj, so obj may be one of them. ImageRules is outside the list and
// keeps its state.
void ZorovoCup::ActivePanel(const EntityRef& obj) {
    Game& game = GetGame();
    for (const EntityRef* r : {&Register, &PhoneNumber, &EnterCode, &Enter}) widgets::Show(game, *r, false);
    widgets::Show(game, obj, true);
}

void ZorovoCup::OpenPhoneNumber() { ActivePanel(PhoneNumber); }

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). Eleven Persian digits take 22
// bytes but count as 11.
static size_t Characters(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

void ZorovoCup::OpenEnterCode() {
    Game& game = GetGame();
    std::string t = widgets::Text(game, InputFieldPhonenumber);
    if (Characters(t) == 11) {
        // Compared before phonenumber is overwritten below, so coming back with the same number
        // opens the code panel without another request.
        if (t != phonenumber && NetHandler::instace) NetHandler::instace->SendphoneNumber(t);
        ActivePanel(EnterCode);
    }
    phonenumber = t;
    widgets::SetInteractable(game, ButtonResendcode, false);
    StartTimer = true;
}

// Sends even when the number is unchanged, unlike OpenEnterCode. Time needs no reset, since Update
// restored it when the last countdown ended.
void ZorovoCup::ResendCode() {
    Game& game = GetGame();
    std::string t = widgets::Text(game, InputFieldPhonenumber);
    if (NetHandler::instace) NetHandler::instace->SendphoneNumber(t);
    phonenumber = t;
    widgets::SetInteractable(game, ButtonResendcode, false);
    StartTimer = true;
}

void ZorovoCup::SendCode() {
    Game& game = GetGame();
    std::string code = widgets::Text(game, InputFieldverification);
    if (code.empty()) return;
    shell::Waiting(game, true);
    if (NetHandler::instace) NetHandler::instace->SendverificationNumber(code);
}

void ZorovoCup::verificationConfirmed() {
    shell::Waiting(GetGame(), false);
    ActivePanel(Enter);
    if (userInfo::instace) userInfo::instace->phonenumber = phonenumber;
}

void ZorovoCup::verificationError() {
    shell::Waiting(GetGame(), false);
    widgets::Show(GetGame(), WrongCode, true);
}

void ZorovoCup::OpenImageRules() { widgets::Show(GetGame(), ImageRules, true); }
void ZorovoCup::CloseImageRules() { widgets::Show(GetGame(), ImageRules, false); }
