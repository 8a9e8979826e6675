/*
 * Talks to the backend. The launch handshake leads to guest registration when no token is stored,
 * and then to the account and the settings; the account answer in turn asks for the time and the
 * prizes. Requests are asynchronous: handlers read an answer, update userInfo, leaderboards or the
 * profile, and start what comes next. Reading stops at the first malformed field, and what was
 * stored before it stays. The parsed answer lives in a member shared by the handlers, so no
 * pointer into it may be kept once another answer is parsed.
 */
#include "net/NetHandler.h"

#include <clocale>
#include <locale>

#include "net/LeaderBoard.h"
#include "net/Shell.h"
#include "net/ZorovoCup.h"
#include "net/leaderboards.h"
#include "net/userInfo.h"
#include "platform/Game.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"

NetHandler* NetHandler::instace = nullptr;

static bool Accepted(int status) { return status == 200 || status == 201; }

// Methods registered here can be started by name, as OnSignIn does with ReloadAccountPanel, so a
// new name has to be changed in both places.
NetHandler::NetHandler() {
    Method("ReloadAccountPanel", [this] { ReloadAccountPanel(); });
    Method("ChangeScaneDelay", [this] { ChangeScaneDelay(); });
    Method("OpenErrorconnection", [this] { OpenErrorconnection(); });
    Method("Bestuserweekly", [this] { Bestuserweekly(); });
    Method("BestCupuserweekly", [this] { BestCupuserweekly(); });
}

void NetHandler::Fields(FieldVisitor& v) {
    v.Field("ServerAddress", ServerAddress);
    // The visitor gets temporary texts, so writing to these two fields does not change the
    // handler's times.
    std::string req = ReqTime.ToString(), res = ResTime.ToString();
    v.Field("ReqTime", req);
    v.Field("ResTime", res);
}

bool NetHandler::AcceptableAddress(const std::string& address) {
    // The scheme alone is eight characters long, so an address must have something after it.
    return (address.rfind("https://", 0) == 0 && address.size() > 8) || IsLoopbackUrl(address);
}

void NetHandler::Awake() {
    // A later copy removes itself and leaves the first one in charge. Start and OnDestroy test the
    // pointer too, because the copy may still pass through them.
    if (instace && instace != this) {
        GetGame().Destroy(GetEntity());  // with its userInfo and leaderboards
        return;
    }
    instace = this;
    GetEntity().MarkResident();
    Game& game = GetGame();
    // The order matters: the option replaces the address, the slash that request paths rely on is
    // added, and only the result is checked. A refused address is cleared, which then works like
    // having no backend.
    if (!game.Options().backendAddress.empty()) ServerAddress = game.Options().backendAddress;
    if (!ServerAddress.empty() && ServerAddress.back() != '/') ServerAddress += '/';
    if (!ServerAddress.empty() && !AcceptableAddress(ServerAddress)) {
        game.log.Error("backend address refused: it must be https (plain http only on the loopback)");
        ServerAddress.clear();
    }
}

void NetHandler::OnDestroy() {
    if (instace == this) instace = nullptr;
    // Callbacks made by Bind hold only a weak pointer to this, so answers that come later are
    // dropped before they touch the destroyed object.
    alive.reset();
}

void NetHandler::Start() {
    if (instace != this) return;
    // Every number and date conversion of the game reads and writes "." and Latin digits.
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    GetGame().display.screenNeverSleeps = true;
    SetHttpeClient();
    launch();
}

// Has to run again whenever the stored token changes, because the headers are put together here
// and not for each request. The new client starts with the limits set below.
void NetHandler::SetHttpeClient() {
    client = std::make_shared<HttpClient>(GetGame().http);
    client->timeout = 5000;
    client->retryLimit = 2;
    header.clear();
    ProfileStore& prefs = GetGame().Prefs();
    // Without a token there is no Authorization header, which is how a guest registers.
    if (prefs.HasKey(keys::Token)) {
        std::string token = prefs.GetString(keys::Token);
        GetGame().log.AddSecret(token);
        header.emplace_back("Authorization", "Bearer " + token);
    }
    header.emplace_back("x-sec", "");
    client->headers = header;
}

// Wraps a member handler in a callback that may outlive this object, so the guard is tested before
// anything else is used. The log gets the label and the status, not the body. The label is kept as
// a bare pointer, so pass a string literal.
HttpHandler NetHandler::Bind(const char* what, Handler h) {
    std::weak_ptr<int> guard = alive;
    return [this, guard, what, h](const HttpAnswer& a) {
        if (guard.expired()) return;
        GetGame().log.Info(std::string("on response ") + what + " " + std::to_string(a.status));
        (this->*h)(a);
    };
}

void NetHandler::Get(const std::string& path, HttpHandler h) {
    if (!client) SetHttpeClient();
    if (ServerAddress.empty()) return;  // no backend configured: the game plays offline
    client->Get(ServerAddress + path, std::move(h));
}

// As with Get, a missing address means that the handler is never called, so no caller may count on
// an answer without testing the address first.
void NetHandler::Post(const std::string& path, const std::string& body, bool json, HttpHandler h) {
    if (!client) SetHttpeClient();
    if (ServerAddress.empty()) return;
    client->Post(ServerAddress + path, body, json ? "application/json" : "text/plain", std::move(h));
}

// The common end of failed requests: the waiting cover goes down before the notice opens, so the
// player is not left behind it.
void NetHandler::OpenErrorconnection() {
    GetGame().log.Info("onError ");
    shell::Waiting(GetGame(), false);
    shell::OpenNoInternet();
}

// The backend of this machine needs no internet; any other does.
bool NetHandler::Reachable() { return GetGame().network.Reachable() || IsLoopbackUrl(ServerAddress); }

int NetHandler::getBundelInt() { return GetGame().Options().versionCode; }

// ---- launch handshake

void NetHandler::launch() {
    Game& game = GetGame();
    // Nothing is retried from here; LeaderBoard calls launch again when its panel opens without a
    // known player.
    if (!Reachable()) return;
    wire::ojson body;
    body["version"] = getBundelInt();
    // Noted just before sending, because OnLaunch measures the round trip from it.
    ReqTime = game.time.localNow;
    Post("api/launch", wire::Dump(body), true, Bind("launch", &NetHandler::OnLaunch));
}

void NetHandler::OnLaunch(const HttpAnswer& a) {
    Game& game = GetGame();
    ResTime = game.time.localNow;
    if (!Accepted(a.status)) return;
    if (!wire::Parse(a.body, response)) return;
    DateTime server;
    const wire::json* f = wire::Field(response, "time");
    if (!f || !wire::Date(*f, server)) return;
    double roundTrip = ResTime.SecondsSince(ReqTime);
    game.Prefs().SetFloat(keys::Teloranc,
                          static_cast<float>(server.AddSeconds(-roundTrip).SecondsSince(game.time.localNow)));
    // This field may be missing. The time, the maintenance flag and both limits may not: without
    // any one of them the handshake ends before the account is asked for.
    if ((f = wire::Field(response, "clearData"))) {
        bool clear = false;
        if (!wire::Bool(*f, clear)) return;
        // Clearing the profile takes the token with it, so the test at the end finds none and a
        // new guest is registered.
        if (clear) game.Prefs().DeleteAll();
    }
    bool maintenance = false;
    f = wire::Field(response, "maintenance");
    if (!f || !wire::Bool(*f, maintenance)) return;
    // During maintenance neither the account nor a registration is requested.
    if (maintenance) {
        shell::OpenServerMaintenance();
        return;
    }
    int retry = 0, timeout = 0;
    f = wire::Field(response, "httpRetryLimit");
    if (!f || !wire::Int(*f, retry)) return;
    client->retryLimit = retry;
    f = wire::Field(response, "httpTimeout");
    if (!f || !wire::Int(*f, timeout)) return;
    client->timeout = timeout;
    // With a token both requests go out together, and their answers may come in either order.
    // ReadPrize allows for this by holding a prize until the settings are in.
    if (game.Prefs().HasKey(keys::Token)) {
        GetUserInfo();
        settingInfo();
    } else {
        RegisterGuest();
    }
}

void NetHandler::RegisterGuest() { Post("api/register", "", false, Bind("register", &NetHandler::OnRegister)); }

void NetHandler::OnRegister(const HttpAnswer& a) {
    // Only 201 counts here, whereas Accepted would also take 200.
    if (a.status != 201) {
        OpenErrorconnection();
        return;
    }
    std::string token;
    const wire::json* f = nullptr;
    // The field is looked up inside the condition, so Text is reached only when the body has
    // parsed and holds an id_token.
    if (!wire::Parse(a.body, response) || !(f = wire::Field(response, "id_token")) || !wire::Text(*f, token)) return;
    Game& game = GetGame();
    game.log.AddSecret(token);
    game.Prefs().SetString(keys::Token, token);
    if (userInfo::instace) userInfo::instace->Token = game.Prefs().GetString(keys::Token);
    // The token must already be stored, because the client's header is built from the profile;
    // with the old client the account request would go out without it.
    SetHttpeClient();
    GetUserInfo();
    settingInfo();
}

void NetHandler::GetUserInfo() { Get("api/account", Bind("account", &NetHandler::OnUserInfo)); }

// Fields may be missing, but one of the wrong type ends the reading: earlier ones stay stored, and
// the requests at the end are not made.
void NetHandler::OnUserInfo(const HttpAnswer& a) {
    if (!Accepted(a.status)) {
        OpenErrorconnection();
        return;
    }
    if (!wire::Parse(a.body, response) || !response.is_object()) return;
    ProfileStore& prefs = GetGame().Prefs();
    userInfo* info = userInfo::instace;
    std::string text;
    int number = 0;
    const wire::json* f = nullptr;
    if ((f = wire::Field(response, "name"))) {
        if (!wire::Text(*f, text)) return;
        prefs.SetString(keys::Displayname, text);
    }
    // ReadPrize compares this id with the rows of the prize boards, and LeaderBoard takes an empty
    // one to mean that there is no known player yet.
    if ((f = wire::Field(response, "id"))) {
        if (!wire::Text(*f, text)) return;
        prefs.SetString(keys::Username, text);
    }
    if ((f = wire::Field(response, "email"))) {
        if (!wire::Text(*f, text)) return;
        if (info) info->Email = text;
    }
    if ((f = wire::Field(response, "gold"))) {
        if (!wire::Int(*f, number)) return;
        // The backend can raise the coins but not lower them: with 50 stored, 80 is taken and 30
        // is ignored. The level follows the same rule, so progress that was not sent yet is not
        // lost.
        if (number >= 1 && number > prefs.GetInt(keys::Coin)) prefs.SetInt(keys::Coin, number);
    }
    if ((f = wire::Field(response, "level"))) {
        if (!wire::Int(*f, number)) return;
        if (number >= 2 && number > prefs.GetInt(keys::Level)) prefs.SetInt(keys::Level, number);
    }
    // Copied from the profile and not from the answer, so a name or id missing from the answer
    // keeps its stored value.
    if (info) {
        info->Displayname = prefs.GetString(keys::Displayname);
        info->Id = prefs.GetString(keys::Username);
    }
    if ((f = wire::Field(response, "phone"))) {
        if (!wire::Text(*f, text)) return;
        if (info) info->phonenumber = text;
    }
    shell::SetCurrency();
    GetSeverTime();
    // The prizes are asked for only now, because finding the player's row needs the Id set above.
    CupPriz();
    TourPriz();
}

void NetHandler::GetSeverTime() { Get("api/time", Bind("time", &NetHandler::OnTime)); }

void NetHandler::OnTime(const HttpAnswer& a) {
    if (!Accepted(a.status)) return;
    DateTime now;
    const wire::json* f = nullptr;
    if (!wire::Parse(a.body, response) || !(f = wire::Field(response, "time")) || !wire::Date(*f, now)) return;
    // LeaderBoard works out the tournament's weekday from this time.
    if (userInfo::instace) userInfo::instace->Now = now;
}

void NetHandler::settingInfo() {
    wire::ojson body;
    // OnSettings compares the returned ids with the same texts, so a spelling must be changed in
    // both places or not at all.
    body["ids"] = {"CupReward", "CupActive", "CupButton", "TournamnetDays", "TournamentReward", "CupDateText",
                   "TournamentText"};
    Post("api/settings/list", wire::Dump(body), true, Bind("settings", &NetHandler::OnSettings));
}

// Reads one list setting: its value is a text holding a JSON array of integers.
static bool ReadList(const wire::json& value, std::vector<int>& list, wire::json& inner) {
    std::string text;
    if (!wire::Text(value, text) || !wire::Parse(text, inner) || !inner.is_array()) return false;
    // A value that is no array leaves the old list untouched. An element that is no integer leaves
    // the list with just the elements before it.
    list.clear();
    for (const wire::json& e : inner) {
        int n = 0;
        if (!wire::Int(e, n)) return false;
        list.push_back(n);
    }
    return true;
}

void NetHandler::OnSettings(const HttpAnswer& a) {
    if (!wire::Parse(a.body, response) || !response.is_array()) return;
    userInfo* info = userInfo::instace;
    if (!info) return;
    // Records may come in any order, and unknown ids are passed over. A known id with a missing or
    // unreadable value ends the reading, so settingsArrived is not set and held prizes go on
    // waiting.
    for (const wire::json& record : response) {
        std::string id;
        const wire::json* idField = wire::Field(record, "id");
        const wire::json* value = wire::Field(record, "value");
        if (!idField || !wire::Text(*idField, id)) return;
        bool ok = true;
        if (id == "TournamentReward") {
            ok = value && ReadList(*value, info->TournamentReward, response1);
        } else if (id == "TournamnetDays") {
            ok = value && ReadList(*value, info->TournamnetDays, response1);
        } else if (id == "CupReward") {
            ok = value && ReadList(*value, info->CupReward, response1);
        } else if (id == "CupActive") {
            ok = value && wire::Bool(*value, info->CupActive);
        } else if (id == "CupButton") {
            ok = value && wire::Bool(*value, info->CupButton);
        } else if (id == "TournamentText") {
            ok = value && wire::Text(*value, info->TournamentText);
        } else if (id == "CupDateText") {
            ok = value && wire::Text(*value, info->CupDateText);
        }
        if (!ok) return;
    }
    shell::ZorovoBtnModeActive();
    // From here on ReadPrize pays at once instead of holding the prize.
    settingsArrived = true;
    // Held ranks count from zero and -1 means none, so first place, 0, has to pass this test.
    if (heldTourPrize >= 0) PayPrize(false, heldTourPrize);
    if (heldCupPrize >= 0) PayPrize(true, heldCupPrize);
    // Reset so that another settings answer does not pay the same prize again.
    heldTourPrize = heldCupPrize = -1;
}

// ---- scores and boards

void NetHandler::victory(int Goal, double Record) { SendScore("api/leaderboards/user-weekly/score", Goal, Record); }
void NetHandler::victoryCup(int Goal, double Record) { SendScore("api/leaderboards/user-cup/score", Goal, Record); }

void NetHandler::SendScore(const char* path, int Goal, double Record) {
    // A result without a goal is not sent.
    if (Goal < 1) return;
    wire::ojson body;
    body["goal"] = Goal;
    body["record"] = Record;
    if (!client) SetHttpeClient();
    // Tested before the count goes up: Post sends nothing without an address, so no answer would
    // ever bring the count down again.
    if (ServerAddress.empty()) return;
    scoresInFlight++;
    Post(path, wire::Dump(body), true, Bind("score", &NetHandler::OnScore));
}

// Every request ends in an answer (a lost one as a 408), so the count comes back to zero.
void NetHandler::OnScore(const HttpAnswer& a) {
    // Counted down before the status is looked at, so a refused score does not hold back a board
    // for good.
    scoresInFlight--;
    OnPlain(a);
    if (scoresInFlight > 0) return;
    // A board asked for while scores were on their way is fetched now. The call finds the count at
    // zero, so it clears its own flag and sends the request.
    if (boardAfterScores) Bestuserweekly();
    if (cupBoardAfterScores) BestCupuserweekly();
}

// Answers whose body is not used: accepted, or the error path.
void NetHandler::OnPlain(const HttpAnswer& a) {
    if (!Accepted(a.status)) OpenErrorconnection();
}

// While a score is in flight the request is only noted, since the board might otherwise come back
// without it. With two scores under way, the fetch follows the second answer.
void NetHandler::Bestuserweekly() {
    boardAfterScores = scoresInFlight > 0;
    if (boardAfterScores) return;
    Get("api/leaderboard/user-weekly/compound", Bind("board", &NetHandler::OnBoard));
}

void NetHandler::BestCupuserweekly() {
    cupBoardAfterScores = scoresInFlight > 0;
    if (cupBoardAfterScores) return;
    Get("api/leaderboard/user-cup/compound", Bind("cup board", &NetHandler::OnCupBoard));
}

void NetHandler::OnBoard(const HttpAnswer& a) { ReadBoard(a, false); }
void NetHandler::OnCupBoard(const HttpAnswer& a) { ReadBoard(a, true); }

namespace {

// One row read by position; false when a position cannot be read. Kept local: the reference
// backend linked into the same program has a BoardRow of its own.
struct BoardRow {
    std::string id, avatar, name, score;
    int level = 0, time = 0, rank = 0;

    bool Read(const wire::json& row, bool withRank) {
        // The positions are id, avatar, name, level, score and time, with the rank as a seventh in
        // the player's own entry. Longer rows are accepted. The score stays text here and becomes
        // a number in the panel.
        if (!row.is_array() || row.size() < (withRank ? 7u : 6u)) return false;
        if (!wire::Text(row[0], id)) return false;
        // A null avatar is allowed and gets the same value as the substitute entry that ReadBoard
        // makes for the player.
        if (row[1].is_null()) {
            avatar = "0";
        } else if (!wire::Text(row[1], avatar)) {
            return false;
        }
        return wire::Text(row[2], name) && wire::Int(row[3], level) && wire::Text(row[4], score) &&
               wire::Int(row[5], time) && (!withRank || wire::Int(row[6], rank));
    }
};

}  // namespace

// Stores a received board and then has its panel redraw. Both boards take this path and differ
// only in the list, the calls that fill it and the panel.
void NetHandler::ReadBoard(const HttpAnswer& a, bool cup) {
    if (!Accepted(a.status)) {
        OpenErrorconnection();
        return;
    }
    leaderboards* boards = leaderboards::instace;
    if (!wire::Parse(a.body, response) || !boards) return;
    auto& list = cup ? boards->BestCupuserweeklyList : boards->BestuserweeklyList;
    // Emptied before the new rows are read, so an unreadable row leaves only those ahead of it,
    // and the panel is not rebuilt.
    list.clear();
    boards->Rank = 0;
    if (const wire::json* board = wire::Field(response, "board")) {
        if (!board->is_array()) return;
        for (const wire::json& r : *board) {
            BoardRow row;
            if (!row.Read(r, false)) return;
            if (cup) {
                boards->AddUserCupLeaderboardItems(row.id, row.avatar, row.name, row.level, row.score, row.time);
            } else {
                boards->AddUserLeaderboardItems(row.id, row.avatar, row.name, row.level, row.score, row.time);
            }
        }
    }
    BoardRow me;
    if (const wire::json* m = wire::Field(response, "me")) {
        if (!me.Read(*m, true)) return;
    } else {
        // An answer without an entry for the player gives a substitute with the locally known name
        // and score, time and rank 0.
        userInfo* info = userInfo::instace;
        me.id = info ? info->Id : "";
        me.avatar = "0";
        me.name = info ? info->Displayname : "";
        me.level = info ? info->level : 0;
        me.score = "0";
    }
    if (cup) {
        boards->SetPlayerCupWeeklyscore(me.id, me.avatar, me.name, me.level, me.score, me.rank, me.time);
    } else {
        boards->SetPlayerWeeklyscore(me.id, me.avatar, me.name, me.level, me.score, me.rank, me.time);
    }
    // The panel comes last because it reads its rows from leaderboards. If it is not found, the
    // data simply stays there.
    Entity* panel = shell::PanelOf(GetGame(), cup ? shell::Panel::CupLeaderboard : shell::Panel::TournamentEnter);
    if (auto* board = panel ? static_cast<LeaderBoard*>(panel->FindBehaviour("LeaderBoard")) : nullptr) {
        if (cup) {
            board->createCupWeeklyBestScoreUserLeaderboard();
        } else {
            board->createWeeklyBestScoreUserLeaderboard();
        }
    }
}

// ---- prizes and the Cup's phone verification

void NetHandler::TourPriz() { Get("api/leaderboards/user-weekly/top", Bind("tour prize", &NetHandler::OnTourPrize)); }
void NetHandler::CupPriz() { Get("api/leaderboards/user-cup/top", Bind("cup prize", &NetHandler::OnCupPrize)); }
void NetHandler::OnTourPrize(const HttpAnswer& a) { ReadPrize(a, false); }
void NetHandler::OnCupPrize(const HttpAnswer& a) { ReadPrize(a, true); }

// A prize is due when the flag is true and the player's id is in the board. The row's index serves
// as the rank, so the first row is rank 0.
void NetHandler::ReadPrize(const HttpAnswer& a, bool cup) {
    if (!Accepted(a.status)) {
        OpenErrorconnection();
        return;
    }
    bool prize = false;
    const wire::json* f = nullptr;
    if (!wire::Parse(a.body, response) || !(f = wire::Field(response, "prize")) || !wire::Bool(*f, prize)) return;
    const wire::json* board = wire::Field(response, "board");
    if (!prize || !board || !board->is_array()) return;
    std::string me = userInfo::instace ? userInfo::instace->Id : "";
    for (size_t i = 0; i < board->size(); i++) {
        const wire::json& row = (*board)[i];
        std::string id;
        if (!row.is_array() || row.empty() || !wire::Text(row[0], id)) return;
        // An empty id matches no row, so nothing is paid before the account is known.
        if (!me.empty() && id == me) {
            // The reward tables come with the settings answer; a prize that is faster waits.
            if (settingsArrived) {
                PayPrize(cup, static_cast<int>(i));
            } else {
                (cup ? heldCupPrize : heldTourPrize) = static_cast<int>(i);
            }
            return;
        }
    }
}

// The rank goes on unchanged together with the reward table; the table must have been read from
// the settings by then.
void NetHandler::PayPrize(bool cup, int rank) {
    userInfo* info = userInfo::instace;
    if (!info) return;
    if (cup) {
        shell::OpenCupReward(rank, info->CupReward);
    } else {
        shell::OpenTourReward(rank, info->TournamentReward);
    }
}

void NetHandler::SendphoneNumber(const std::string& phoneNumber) {
    // The number is typed text and becomes part of the path, so it is encoded as one segment; a
    // slash in it would otherwise split the path.
    Post("api/account/sendVerifyCode/" + PercentEncodeSegment(phoneNumber), "", false, Bind("send code", &NetHandler::OnPlain));
}

void NetHandler::SendverificationNumber(const std::string& Code) {
    Post("api/account/verifyPhone/" + PercentEncodeSegment(Code), "", false, Bind("verify", &NetHandler::OnVerify));
}

// An accepted answer can still say no: its body is read as a true or false, and false leads to
// verificationError. A refused status shows the connection notice instead.
void NetHandler::OnVerify(const HttpAnswer& a) {
    if (!Accepted(a.status)) {
        OpenErrorconnection();
        return;
    }
    bool ok = false;
    if (!wire::BoolText(a.body, ok)) return;  // the cover hides itself after its time-out
    Entity* panel = shell::PanelOf(GetGame(), shell::Panel::CupEnter);
    auto* cup = panel ? static_cast<ZorovoCup*>(panel->FindBehaviour("ZorovoCup")) : nullptr;
    if (!cup) return;
    if (ok) {
        cup->verificationConfirmed();
    } else {
        cup->verificationError();
    }
}

// ---- account

void NetHandler::SetRegisterGmail(const std::string& authCode) {
    // Registered here as well as in LoginDeepLink, so it also holds for a code from any other
    // caller.
    GetGame().log.AddSecret(authCode);
    shell::Waiting(GetGame(), true);
    wire::ojson body;
    body["authCode"] = authCode;
    Post("api/google-authenticate", wire::Dump(body), true, Bind("sign-in", &NetHandler::OnSignIn));
}

void NetHandler::OnSignIn(const HttpAnswer& a) {
    std::string token;
    const wire::json* f = nullptr;
    if (!wire::Parse(a.body, response) || !(f = wire::Field(response, "id_token")) || !wire::Text(*f, token)) return;
    Game& game = GetGame();
    game.log.AddSecret(token);
    // The new token replaces the one stored before. The client must be rebuilt after this line, so
    // that the account request below is made for the signed-in account.
    game.Prefs().SetString(keys::Token, token);
    if (userInfo::instace) userInfo::instace->Token = token;
    SetHttpeClient();
    GetUserInfo();
    // Nothing here waits for the account answer; the delay gives it time to fill userInfo, from
    // which the panel is drawn.
    Invoke("ReloadAccountPanel", 2);
}

void NetHandler::ReloadAccountPanel() {
    shell::ReloadAccountPanel();
}

void NetHandler::SetUserDisplayName(const std::string& DisplayName) {
    wire::ojson body;
    body["name"] = DisplayName;
    // Bind passes only the answer, but this handler also needs the name it was sent with. With two
    // quick changes, each answer therefore confirms its own name. The guard works as in Bind.
    std::weak_ptr<int> guard = alive;
    Post("api/account", wire::Dump(body), true, [this, guard, DisplayName](const HttpAnswer& a) {
        if (guard.expired()) return;
        GetGame().log.Info("on response display name " + std::to_string(a.status));
        if (!Accepted(a.status)) {
            OpenErrorconnection();
            return;
        }
        if (userInfo::instace) userInfo::instace->Displayname = DisplayName;  // the one this answer is for
    });
}

void NetHandler::SetCurrency(int level, int gold) {
    // When offline, the update is skipped without an error notice.
    if (!Reachable()) return;
    wire::ojson body;
    body["level"] = level;
    body["gold"] = gold;
    Post("api/account", wire::Dump(body), true, Bind("currency", &NetHandler::OnPlain));
}

void NetHandler::ChangeScaneDelay() {
    // The routine's function is called afresh at each step, so its state is kept in shared objects
    // that last from one call to the next.
    auto op = std::make_shared<std::shared_ptr<AsyncOperation>>();
    auto waited = std::make_shared<bool>(false);
    StartRoutine([this, op, waited]() -> Wait {
        if (!*waited) {
            *waited = true;
            return Wait::ForRealSeconds(0.2f);
        }
        // Loading starts once, on the first call after the pause; later calls find the operation
        // set and only check each frame whether it is done.
        if (!*op) *op = GetGame().scenes.LoadSceneAsync("HomeScene");
        return (*op)->isDone ? Wait::Finish() : Wait::NextFrame();
    });
}
