// libFuzzer target: every answer handler of the backend client, fed any status and any body,
// in the real game on the shipped content (the menu's boards, Cup entry and account panels are
// filled from the answers). Nothing may crash; what the handlers refuse they refuse quietly.
//
// An input is a list of records: one byte naming the operation (see kOps), one byte for the
// status (kStatus, or 100 + byte past the table), two bytes of body length (little-endian), the
// body. Each record sends its operation; that request, and every request its handler sends on,
// is answered with the record's status and body. seeds/answers holds answers of the reference
// backend in this form (tests/fuzz/answer_seeds.py writes them from a running server).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "net/LoginDeepLink.h"
#include "net/NetHandler.h"
#include "platform/Runner.h"
#include "startup/GameBehaviours.h"
#include "ui/UiHandler.h"

static std::unique_ptr<Runner> runner;
static int inputsRun = 0;
static HttpAnswer pending;

static void Restart(const std::string& dataDir) {
    runner.reset();
    std::filesystem::remove_all(dataDir);
    Runner::Options o;
    o.dataDir = dataDir;
    o.quietLog = true;
    o.registerTypes = RegisterGameBehaviours;
    o.backendAddress = "https://backend.invalid/";  // never reached: the answerer replies
    runner = std::make_unique<Runner>(o);
    runner->out = [](const nlohmann::ordered_json&) {};
    runner->GetGame().http.answerer = [](const HttpRequest&) { return pending; };
    pending = {408, ""};
    std::string error;
    if (!runner->Boot(error)) __builtin_trap();  // the shipped content always starts
    runner->Execute("frame_time 0.05", error);    // long frames: delayed calls come due in few
    runner->Seconds(2.5);                         // into the menu, its panels built
    if (!NetHandler::instace || !UiHandler::instace) __builtin_trap();
    inputsRun = 0;
}

static void OpenPanel(EntityRef UiHandler::*which) {
    Game& g = runner->GetGame();
    if (Entity* p = g.world.Get(UiHandler::instace->*which)) {
        p->SetActive(false);
        p->SetActive(true);
    }
}

static void ScrollToBottomBelow(Game& g, Entity& e) {
    if (e.widget && e.widget->kind == WidgetKind::ScrollView) {
        g.ui.SetScroll(g, e, 1);
        g.ui.SetScroll(g, e, 0);
    }
    for (int i = 0; i < e.ChildCount(); i++) {
        if (Entity* c = e.GetChild(i)) ScrollToBottomBelow(g, *c);
    }
}

// The board panel's scroll view at its bottom: the next page of rows.
static void ScrollToBottom(EntityRef UiHandler::*which) {
    Game& g = runner->GetGame();
    Entity* p = g.world.Get(UiHandler::instace->*which);
    if (p && p->ActiveInHierarchy()) ScrollToBottomBelow(g, *p);
}

using Op = void (*)(const std::string& body);
static const Op kOps[] = {
    [](const std::string&) { NetHandler::instace->launch(); },
    [](const std::string&) { NetHandler::instace->RegisterGuest(); },
    [](const std::string&) { NetHandler::instace->GetUserInfo(); },
    [](const std::string&) { NetHandler::instace->GetSeverTime(); },
    [](const std::string&) { NetHandler::instace->settingInfo(); },
    [](const std::string&) { NetHandler::instace->victory(3, 75.5); },
    [](const std::string&) { NetHandler::instace->victoryCup(2, 40.0); },
    [](const std::string&) { OpenPanel(&UiHandler::TournamentEnter); },  // asks for the Tournament board
    [](const std::string&) { OpenPanel(&UiHandler::CupLeaderboard); },   // and the Cup board
    [](const std::string&) { NetHandler::instace->TourPriz(); },
    [](const std::string&) { NetHandler::instace->CupPriz(); },
    [](const std::string&) { NetHandler::instace->SendphoneNumber("09121234567"); },
    [](const std::string&) { NetHandler::instace->SendverificationNumber("12345"); },
    [](const std::string&) { NetHandler::instace->SetRegisterGmail("code"); },
    [](const std::string&) { NetHandler::instace->SetUserDisplayName("Ali"); },
    [](const std::string&) { NetHandler::instace->SetCurrency(3, 120); },
    [](const std::string&) { NetHandler::instace->Bestuserweekly(); },
    [](const std::string&) { NetHandler::instace->BestCupuserweekly(); },
    [](const std::string&) {
        ScrollToBottom(&UiHandler::TournamentEnter);
        ScrollToBottom(&UiHandler::CupLeaderboard);
    },
    [](const std::string& body) { runner->GetGame().links.Post(body); },  // a sign-in link, any text
};
static const int kStatus[] = {200, 201, 408, 500, 404, 204, 302, 429};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dataDir =
        (std::filesystem::temp_directory_path() / ("zv-fuzz-answer-" + std::to_string(::getpid()))).string();
    if (!runner || runner->GetGame().QuitRequested() || !NetHandler::instace || ++inputsRun > 500) Restart(dataDir);
    size_t at = 0;
    while (at + 4 <= size) {
        uint8_t op = data[at], status = data[at + 1];
        size_t length = data[at + 2] | (static_cast<size_t>(data[at + 3]) << 8);
        at += 4;
        if (length > size - at) length = size - at;
        std::string body(reinterpret_cast<const char*>(data + at), length);
        at += length;
        pending.status = status < 8 ? kStatus[status] : 100 + status;
        pending.body = body;
        if (!NetHandler::instace || !UiHandler::instace) break;  // a scene load in between
        kOps[op % (sizeof kOps / sizeof kOps[0])](body);
        runner->Frames(3);  // the answers, and the answers to what their handlers sent on
    }
    pending = {408, ""};
    runner->Seconds(2.5);  // delayed calls (the account panel's refresh) run out; back to a quiet game
    return 0;
}
