// The launch handshake against a scripted server: the exact requests, what each answer changes,
// and the failure column of every endpoint.

#include <algorithm>
#include <mutex>

#include "NetFixture.h"

// Routes are keyed by method and path, and each call returns a new map, so a test can replace one
// answer and keep the others. The values mix types on purpose: gold is a number in text, CupActive
// is the text "True" and CupButton is a real boolean.
static std::map<std::string, WireReply> Healthy() {
    return {
        {"POST /api/launch", LaunchOk()},
        {"POST /api/register", {201, R"({"id_token":"tok-guest-123456"})"}},
        {"GET /api/account", {200, R"({"name":"Guest7","id":"u7","gold":"250","level":3,"phone":""})"}},
        {"POST /api/settings/list",
         {200, R"([{"id":"CupReward","value":"[50, 20, 10]"},{"id":"CupActive","value":"True"},
                   {"id":"CupButton","value":true},{"id":"TournamnetDays","value":"[1,1,1,1,1,0]"},
                   {"id":"TournamentReward","value":"[300,200,100]"},{"id":"CupDateText","value":"Friday"},
                   {"id":"TournamentText","value":"Mon-Fri"}])"}},
        {"GET /api/time", {200, R"({"time":"2026-03-04T09:30:00"})"}},
        {"GET /api/leaderboards/user-weekly/top", {200, R"({"prize":false})"}},
        {"GET /api/leaderboards/user-cup/top", {200, R"({"prize":false})"}},
        {"POST /api/account", {201, ""}},
    };
}

TEST_F(NetTest, GuestHandshakeSendsExactRequestsAndFillsTheRecord) {
    Serve(Healthy());
    // No token is stored, which is what makes the handshake register a guest.
    Boot([](ProfileStore& p) { p.SetInt(keys::Coin, 100); p.SetInt(keys::Level, 1); });
    ASSERT_TRUE(Settle());

    std::vector<WireRequest> reqs = server->Requests();
    // Stops the test here if there are too few requests for the fixed indexes below.
    ASSERT_GE(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].path, "/api/launch");
    EXPECT_EQ(reqs[0].body, R"({"version":1})");
    EXPECT_EQ(reqs[0].Header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_FALSE(reqs[0].HasHeader("Authorization"));
    EXPECT_TRUE(reqs[0].HasHeader("x-sec"));
    EXPECT_EQ(reqs[0].Header("x-sec"), "");
    EXPECT_EQ(reqs[1].path, "/api/register");
    EXPECT_EQ(reqs[1].body, "");
    EXPECT_EQ(reqs[1].Header("Content-Type"), "text/plain; charset=utf-8");

    // After registration: Authorization first, x-sec second, on every request.
    bool sawSettings = false;
    for (size_t i = 2; i < reqs.size(); i++) {
        // Collects just the two headers in the order they were sent, so the comparison catches a
        // swapped, missing or repeated one.
        std::vector<std::string> own;
        for (auto& [k, v] : reqs[i].headers) {
            if (k == "Authorization" || k == "x-sec") own.push_back(k + "=" + v);
        }
        EXPECT_EQ(own, (std::vector<std::string>{"Authorization=Bearer tok-guest-123456", "x-sec="})) << reqs[i].path;
        if (reqs[i].path == "/api/settings/list") {
            sawSettings = true;
            EXPECT_EQ(reqs[i].body,
                      R"({"ids":["CupReward","CupActive","CupButton","TournamnetDays","TournamentReward","CupDateText","TournamentText"]})");
        }
    }
    EXPECT_TRUE(sawSettings);
    for (const char* p : {"/api/account", "/api/time", "/api/leaderboards/user-cup/top", "/api/leaderboards/user-weekly/top"}) {
        EXPECT_EQ(server->Count(p), p == std::string("/api/account") ? 2 : 1) << p;  // GET, then the currency sync
    }

    ProfileStore& prefs = game->Prefs();
    EXPECT_EQ(prefs.GetString(keys::Token), "tok-guest-123456");
    EXPECT_EQ(info->Token, "tok-guest-123456");
    EXPECT_EQ(info->Id, "u7");
    EXPECT_EQ(info->Displayname, "Guest7");
    EXPECT_EQ(prefs.GetInt(keys::Coin), 250);  // "250" as text raises 100
    EXPECT_EQ(prefs.GetInt(keys::Level), 3);
    EXPECT_EQ(info->CupReward, (std::vector<int>{50, 20, 10}));
    EXPECT_TRUE(info->CupActive);
    EXPECT_TRUE(info->CupButton);
    EXPECT_EQ(info->TournamnetDays, (std::vector<int>{1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(info->TournamentText, "Mon-Fri");
    EXPECT_EQ(info->Now.ToString(), "2026-03-04 09:30:00");
    EXPECT_TRUE(Shown(ui->ButtonCup));  // "CupButton" true
    EXPECT_EQ(ErrorPaths(), 0);
    // The currency sync carried the merged values.
    for (auto& r : server->Requests()) {
        if (r.method == "POST" && r.path == "/api/account") {
            EXPECT_EQ(r.body, R"({"level":3,"gold":250})");
        }
    }
    // The token must not appear in full in any log line.
    for (const std::string& l : logLines) EXPECT_EQ(l.find("tok-guest-123456"), std::string::npos) << l;
}

TEST_F(NetTest, StoredTokenFetchesUserAndSettingsWithoutRegistering) {
    Serve(Healthy());
    // With a token already stored, even the launch request carries it. The 300 coins are more than
    // the 250 in the account answer, so the stored amount has to win.
    Boot([](ProfileStore& p) { p.SetString(keys::Token, "tok-kept-999999"); p.SetInt(keys::Coin, 300); });
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server->Count("/api/register"), 0);
    EXPECT_EQ(server->Requests()[0].Header("Authorization"), "Bearer tok-kept-999999");
    EXPECT_EQ(game->Prefs().GetInt(keys::Coin), 300);  // the server's 250 never lowers it
}

TEST_F(NetTest, RegisterAcceptsOnly201) {
    auto routes = Healthy();
    // The body is a well-formed registration, so the status 200 is the only thing that can get it
    // refused.
    routes["POST /api/register"] = {200, R"({"id_token":"tok-wrong-0000"})"};
    Serve(routes);
    Boot();
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(game->Prefs().HasKey(keys::Token));
    EXPECT_EQ(ErrorPaths(), 1);
    EXPECT_TRUE(Shown(ui->NoInternet));
    // Without a token the handshake ends here and never asks for the account.
    EXPECT_EQ(server->Count("/api/account"), 0);
}

TEST_F(NetTest, AccountAnswer201IsAccepted) {
    auto routes = Healthy();
    // Only the id is given; the fields left out must not count as an error.
    routes["GET /api/account"] = {201, R"({"id":"u9"})"};
    Serve(routes);
    Boot();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(info->Id, "u9");
    EXPECT_EQ(ErrorPaths(), 0);
}

TEST_F(NetTest, MaintenanceStopsTheHandshake) {
    // The flag has to work both as a JSON boolean and as text.
    for (const char* flag : {"true", "\"True\""}) {
        Serve({{"POST /api/launch", {200, std::string(R"({"time":"2026-03-02T12:00:00","maintenance":)") + flag + "}"}}});
        Boot();
        ASSERT_TRUE(Settle());
        // The exact list shows that nothing followed the launch, not even a registration.
        EXPECT_EQ(server->Paths(), (std::vector<std::string>{"POST /api/launch"})) << flag;
        EXPECT_TRUE(Shown(ui->ServerMaintenance)) << flag;
        EXPECT_EQ(ErrorPaths(), 0) << flag;
        // Ends this run of the app before the next pass sets up its own server and boots again.
        game.reset();
    }
}

TEST_F(NetTest, ClearDataWipesTheStoreAndRegistersANewGuest) {
    auto routes = Healthy();
    // Here the flag arrives as text beside the normal launch fields.
    routes["POST /api/launch"] = LaunchOk(R"(,"clearData":"true")");
    Serve(routes);
    Boot([](ProfileStore& p) {
        p.SetString(keys::Token, "tok-old-777777");
        p.SetInt(keys::Coin, 999);
        p.SetInt(keys::Heart, 4);
    });
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server->Count("/api/register"), 1);
    EXPECT_EQ(game->Prefs().GetString(keys::Token), "tok-guest-123456");
    // The account answer has no hearts, so a key that is gone shows that the store was wiped.
    EXPECT_FALSE(game->Prefs().HasKey(keys::Heart));
    // A stored 999 would have won over the server's 250, so seeing 250 proves that the wipe came
    // before the account was merged.
    EXPECT_EQ(game->Prefs().GetInt(keys::Coin), 250);
}

// The answer says 10:00:05 and is handled at 10:00:01, a difference of 4 s. Taking off the full 1
// s of the round trip leaves 3; taking off half of it would leave 3.5.
TEST_F(NetTest, ClockOffsetSubtractsTheWholeRoundTrip) {
    // Maintenance ends the handshake after the launch, so no later request mixes with the clock
    // steps below.
    Serve({{"POST /api/launch", {200, R"({"time":"2024-01-05T10:00:05","maintenance":true})"}}});
    Boot();
    game->time.localNow = DateTime::FromCivil(2024, 1, 5, 10, 0, 0);
    game->Tick(0);  // launch leaves at 10:00:00
    // Waits without ticking, so the answer is there but stays unhandled until the clock has been
    // moved on.
    ASSERT_TRUE(game->http.WaitForAnswer(10));
    game->time.localNow = DateTime::FromCivil(2024, 1, 5, 10, 0, 1);
    game->Tick(0);  // answered and handled at 10:00:01
    EXPECT_FLOAT_EQ(game->Prefs().GetFloat(keys::Teloranc), 3.0f);
}

TEST_F(NetTest, LaunchRetryAndTimeoutComeFromTheAnswer) {
    // Atomic because the script counts on the server's threads while the test reads it on its own.
    std::atomic<int> accountCalls{0};
    ServeScript([&](const WireRequest& r) -> std::optional<WireReply> {
        // The retry limit comes as text and the timeout as a number, and both must be taken. The
        // text "False" must not be read as maintenance.
        if (r.path == "/api/launch") return WireReply{200, R"({"time":"2026-03-02T12:00:00","maintenance":"False","httpRetryLimit":"3","httpTimeout":120})"};
        if (r.path == "/api/account") {
            accountCalls++;
            return std::nullopt;  // never answers
        }
        return WireReply{200, "[]"};
    });
    Boot([](ProfileStore& p) { p.SetString(keys::Token, "tok-kept-999999"); });
    // Waits for the error rather than for a fixed time, since it appears only once the tries at
    // the silent account endpoint are used up.
    ASSERT_TRUE(PumpUntil([&] { return ErrorPaths() == 1; }));
    // The limit counts all tries, the first one included: 3 means three calls, not one call and
    // three retries.
    EXPECT_EQ(accountCalls.load(), 3);
    EXPECT_EQ(net->client->timeout, 120);
    // The values from the launch answer live in the client object, so replacing it loses them.
    net->SetHttpeClient();  // a new client starts again from the defaults
    EXPECT_EQ(net->client->timeout, 5000);
    EXPECT_EQ(net->client->retryLimit, 2);
}

TEST_F(NetTest, SilentEndpointsStaySilentWhenUnanswered) {
    Serve({});  // 404 everywhere
    Boot([](ProfileStore& p) { p.SetString(keys::Token, "tok-kept-999999"); });
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ErrorPaths(), 0);  // launch failure: nothing shown
    EXPECT_FALSE(Shown(ui->NoInternet));
    // These three calls fail without telling the player, so the error count has to stay at 0.
    net->GetSeverTime();
    net->settingInfo();
    net->SetRegisterGmail("code-abcdef");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ErrorPaths(), 0);
    // Each of these three failures is shown, which takes the count from 0 to 3.
    net->GetUserInfo();
    net->Bestuserweekly();
    net->victory(2, 30.0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ErrorPaths(), 3);
}

TEST_F(NetTest, SettingsStopAtTheFirstBadRecord) {
    Serve({});
    // The launch gets a 404, so the settings under test are the ones put in by hand below.
    Boot();
    info->TournamentReward = {300, 200, 100};
    info->CupReward = {9};
    // Each call puts up another server with its own port, so the client has to be pointed at the
    // new address. The body is captured by value because the script runs later, on the server's
    // threads. A failed ASSERT in here leaves only the lambda, not the test.
    auto settings = [&](const std::string& body) {
        ServeScript([body](const WireRequest&) { return std::optional<WireReply>(WireReply{500, body}); });
        net->ServerAddress = server->Base();
        net->settingInfo();
        ASSERT_TRUE(Settle());
    };
    settings(R"([{"id":"TournamentReward","value":"[100, 50]"}])");
    EXPECT_EQ(info->TournamentReward, (std::vector<int>{100, 50}));  // status not examined; replaced
    // Switched on by hand, so that a refresh after CupButton turns false would be noticed.
    game->world.Get(ui->ButtonCup)->SetActive(true);
    // The first two records are applied. CupReward then loses its old 9, takes 7 and fails at "x",
    // so neither the 8 nor the TournamentText record after it is reached.
    settings(R"([{"id":"CupButton","value":"False"},{"id":"CupActive","value":"True"},
                 {"id":"CupReward","value":"[7, \"x\", 8]"},{"id":"TournamentText","value":"late"}])");
    EXPECT_FALSE(info->CupButton);
    EXPECT_TRUE(info->CupActive);
    EXPECT_EQ(info->CupReward, (std::vector<int>{7}));  // kept what was appended before the failure
    EXPECT_EQ(info->TournamentText, "");
    EXPECT_TRUE(Shown(ui->ButtonCup));  // the Cup button is not refreshed
    // A value that is no list at all fails before the old rewards are cleared, so the 7 stays.
    settings(R"([{"id":"cupbutton","value":"True"},{"id":"CupReward","value":"not a list"}])");
    EXPECT_FALSE(info->CupButton);  // ids compare exactly
    EXPECT_EQ(info->CupReward, (std::vector<int>{7}));
    // A single object in place of the array changes nothing, even though its id and value would be
    // fine inside one.
    settings(R"({"id":"CupButton","value":"True"})");
    EXPECT_FALSE(info->CupButton);
}

// Every handler takes any body without crashing and without losing what was saved.
TEST_F(NetTest, HostileBodiesChangeNothingSaved) {
    // 131072 open brackets would exhaust the stack of a parser that recursed without a limit.
    std::string huge = std::string(1 << 17, '[');  // deep and unterminated
    std::vector<std::string> bodies = {"",          "not json",       "{",        "[]",          "null",     "42",
                                       "\"text\"",  R"({"time":5})", R"({"time":"2026-03-02T12:00:00","maintenance":[]})",
                                       R"({"id_token":{"a":1}})", R"({"name":7,"id":[],"gold":"lots","level":1e99})",
                                       R"({"board":[[1,2]],"me":"x"})", R"({"board":{"a":1}})", R"({"prize":"maybe"})",
                                       R"({"prize":true,"board":[null,[]]})", huge, std::string("\xff\xfe{\"a\":1}")};
    for (const std::string& body : bodies) {
        // Each body is tried with a good and a bad status, since some handlers read the body
        // whatever the status says.
        for (int status : {200, 500}) {
            ServeScript([body, status](const WireRequest&) { return std::optional<WireReply>(WireReply{status, body}); });
            // The stored values are ones that no body contains, so any overwriting would show.
            Boot([](ProfileStore& p) {
                p.SetString(keys::Token, "tok-kept-999999");
                p.SetInt(keys::Coin, 40);
                p.SetInt(keys::Level, 5);
            });
            ASSERT_TRUE(Settle());
            // With a token stored the handshake skips registration, so it is called directly, as
            // are the other endpoints that a launch may not reach.
            net->RegisterGuest();
            net->GetSeverTime();
            net->Bestuserweekly();
            net->BestCupuserweekly();
            net->TourPriz();
            net->CupPriz();
            net->SendverificationNumber("1234");
            net->SetRegisterGmail("code-abcdef");
            ASSERT_TRUE(Settle());
            // The message shows only the first 40 characters, because one of the bodies is over a
            // hundred thousand long.
            EXPECT_EQ(game->Prefs().GetInt(keys::Coin), 40) << body.substr(0, 40);
            EXPECT_EQ(game->Prefs().GetInt(keys::Level), 5) << body.substr(0, 40);
            EXPECT_EQ(game->Prefs().GetString(keys::Token), "tok-kept-999999") << body.substr(0, 40);
            game.reset();
        }
    }
}

TEST_F(NetTest, ChangeScaneDelayLoadsHomeSceneAfterRealTime) {
    Boot();
    game->time.timeScale = 0;  // real time still runs
    net->ChangeScaneDelay();
    // Six ticks of 0.03 make 0.18 s, which is still too early; six more reach 0.36 s, and the
    // change must have happened by then.
    for (int i = 0; i < 6; i++) game->Tick(0.03f);
    EXPECT_EQ(game->scenes.ActiveName(), "Main");
    for (int i = 0; i < 6; i++) game->Tick(0.03f);
    EXPECT_EQ(game->scenes.ActiveName(), "HomeScene");
    EXPECT_EQ(NetHandler::instace, net);  // the client stays resident
}

TEST_F(NetTest, SecondClientDestroysItsOwnEntity) {
    Boot();
    Entity* other = game->world.Create("Copy");
    // Both components are singletons, so the second pair must give way without taking over either
    // instace pointer.
    game->world.Add<NetHandler>(*other);
    game->world.Add<userInfo>(*other);
    // The check comes after a full frame, by which time the extra entity has to be out of the
    // world.
    Frame();
    EXPECT_EQ(NetHandler::instace, net);
    EXPECT_EQ(userInfo::instace, info);
    EXPECT_EQ(game->world.Find("Copy"), nullptr);
}

// A board asked for while a run is on its way is read after the run is stored, so the board shown
// on the way back from a run has it.
TEST_F(NetTest, ABoardWaitsForTheRunsOnTheirWay) {
    // Guards seen, which the script fills from several server threads at once.
    std::mutex m;
    std::vector<std::string> seen;
    ServeScript([&](const WireRequest& r) -> std::optional<WireReply> {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(r.method + " " + r.path);
        return WireReply{200, "[]"};
    });
    Boot([](ProfileStore& p) { p.SetString(keys::Token, "tok-kept-999999"); });
    ASSERT_TRUE(Settle());
    {
        // Held only for the clearing: the script needs the same mutex, so keeping it through
        // Settle would block every answer.
        std::lock_guard<std::mutex> lock(m);
        seen.clear();
    }
    net->victoryCup(3, 41.5);
    // Asked after the first run but before the other two, and it still has to wait for all three.
    net->BestCupuserweekly();
    net->victory(2, 30.0);
    net->victory(1, 20.0);
    net->Bestuserweekly();
    // Three runs have left, while the two board requests are held back and do not count as in
    // flight.
    EXPECT_EQ(game->http.InFlight(), 3);  // the runs only
    ASSERT_TRUE(Settle());
    std::lock_guard<std::mutex> lock(m);
    ASSERT_EQ(seen.size(), 5u);
    // All runs must reach the server before either board. The order of the two boards is left
    // open, so they are counted below instead of being compared by position.
    for (int i = 0; i < 3; i++) EXPECT_EQ(seen[i].rfind("POST ", 0), 0u) << seen[i];
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "GET /api/leaderboard/user-cup/compound"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "GET /api/leaderboard/user-weekly/compound"), 1);
}
