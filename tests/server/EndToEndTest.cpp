// The game's backend client against the reference backend on the loopback, on each store:
// the handshake, runs on both boards, paging, phone verification, sign-in through the consent
// page and the returning link, the display name and the coin sync.

#include <httplib.h>

#include <fstream>
#include <sstream>

#include "PrivateRedis.h"
#include "net/NetFixture.h"
#include "server/Backend.h"
#include "server/RedisStore.h"
#include "server/SqliteStore.h"


// Runs a real backend inside the test process, so a test can act through the game or plain HTTP
// and then look straight into the store. The string parameter picks the store. The game, its
// panels and the Settle and Frame helpers come from NetTest.
class EndToEnd : public NetTest, public ::testing::WithParamInterface<std::string> {
protected:
    // A failed ASSERT in here ends only this function, not the test that called it. Calling it
    // from the test body leaves the test free to fill the store before the game starts.
    void StartBackend() {
        std::string error;
        std::unique_ptr<Store> store;
        if (GetParam() == "sqlite") {
            store = SqliteStore::Open((dir / "backend.db").string(), error);
        } else {
            ASSERT_TRUE(SharedRedis().ready);
            auto r = RedisStore::Open(SharedRedis().socket, error);
            // The Redis server is shared, so data from an earlier test may still be in it. Without
            // the flush, old accounts and scores would change the ranks and list sizes expected
            // below.
            if (r) r->FlushAll();
            store = std::move(r);
        }
        // Catches a failed open on either branch: moving a null RedisStore pointer leaves store
        // null, and error says why.
        ASSERT_TRUE(store) << error;
        BackendConfig config;
        config.outbox = (dir / "outbox.txt").string();
        config.TournamentReward = {300, 200, 100};
        backend = std::make_unique<Backend>(std::move(store), config);
        // Port 0 lets the system choose a free one. The return value is the port actually in use,
        // and Base() builds its address from it.
        port = backend->Start("127.0.0.1", 0);
        ASSERT_GT(port, 0);
    }
    void TearDown() override {
        // The client goes before the backend it talks to. The backend can be null here if
        // StartBackend gave up early.
        game.reset();
        if (backend) backend->Stop();
        NetTest::TearDown();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

    // Other players with scores on the current week's board.
    void OtherPlayers(const std::string& board, int n) {
        // Goes directly to the store, without HTTP or tokens. With n = 24 the scores run from 10
        // to 33, all above the 5 the player submits later. The week comes from the backend's own
        // clock, so the rows land on the board it will serve.
        Store& s = backend->GetStore();
        int64_t week = backend->WeekOf(backend->clock());
        for (int i = 0; i < n; i++) {
            std::string id = s.CreateAccount("other-" + board + std::to_string(i));
            s.Submit(board, week, id, 10 + i, 60.0 + i);
        }
    }
    Entity* Text(const std::string& name, Entity* parent, WidgetKind kind = WidgetKind::Text) {
        return Panel(name, parent, kind);
    }
    // A leaderboard panel as the shell authors it: content, scroll view, row template, own row.
    LeaderBoard* BoardPanel(const std::string& name, bool cup, EntityRef& slot) {
        Entity* canvas = game->world.Find("Canvas");
        Entity* panel = Panel(name, canvas);
        // Stays inactive while the references below are filled in. The test switches the panel on
        // afterwards, when the component has everything it needs.
        panel->SetActive(false);
        slot = Ref(panel);
        Entity* view = Panel("List", panel, WidgetKind::ScrollView);
        Entity* content = Panel("Content", view);
        Entity* mine = Panel("Mine", panel, WidgetKind::Image);
        auto* mineBtn = game->world.Add<LeaderboardBtn>(*mine);
        mineBtn->Rank = Ref(Text("R", mine));
        auto* b = game->world.Add<LeaderBoard>(*panel);
        b->Cup = cup;
        b->BestWeeklyScoreUserList = Ref(view);
        b->BestWeeklyScoreUserLeaderboardParent = Ref(content);
        b->ButtonWeeklyPlayersScore = Ref(mine);
        b->ButtonEnter = Ref(Panel("Enter", panel));
        b->ImageNotactive = Ref(Panel("Closed", panel));
        b->BetWeekyScoreUserBtn.name = "Row";
        b->BetWeekyScoreUserBtn.desc = game->content.Template("Row");
        return b;
    }
    // Counts the rows really built under the content entity, which with paging can be fewer than
    // the entries in the downloaded list.
    int Rows(LeaderBoard* b) { return game->world.Get(b->BestWeeklyScoreUserLeaderboardParent)->ChildCount(); }
    // Reads the file anew on each call, so codes the backend has written since the last call are
    // included.
    std::string Outbox() {
        std::ifstream in(dir / "outbox.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static std::string FileText(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::unique_ptr<Backend> backend;
    int port = 0;
};

TEST_P(EndToEnd, EveryOnlineFeature) {
    StartBackend();
    OtherPlayers("user-weekly", 24);
    // The game speaks to it as it would to any backend.
    server.reset();
    // Seeds the profile before the game runs. The 120 coins and level 4 are looked for in the
    // backend's store further down, which proves the sync carried them over.
    Boot([](ProfileStore& p) {
        p.SetInt(keys::Coin, 120);
        p.SetInt(keys::Level, 4);
    });
    game->log.SetKeepLines(true);
    // Has to be set before the first Settle, so that registration already goes to this backend.
    net->ServerAddress = Base();
    ASSERT_TRUE(Settle());
    ASSERT_FALSE(info->Id.empty()) << "guest registration and user data";
    EXPECT_TRUE(game->Prefs().HasKey(keys::Token));
    EXPECT_EQ(info->TournamentReward, (std::vector<int>{300, 200, 100}));
    EXPECT_NE(info->Now.ToString(), DateTime().ToString());
    EXPECT_EQ(ErrorPaths(), 0);
    PlayerAccount acc;
    ASSERT_TRUE(backend->GetStore().Load(info->Id, acc));
    EXPECT_EQ(acc.gold, 120);  // the currency sync after the user data
    EXPECT_EQ(acc.level, 4);

    // A Tournament run, then the board with paging: 25 rows, 10 at a time.
    net->victory(5, 75.0);
    ASSERT_TRUE(Settle());
    LeaderBoard* tour = BoardPanel("TournamentEnter", false, ui->TournamentEnter);
    game->world.Get(ui->TournamentEnter)->SetActive(true);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(boards->BestuserweeklyList.size(), 25u);
    EXPECT_EQ(boards->PlayerWeeklyScore.score, "5");
    EXPECT_EQ(boards->PlayerWeeklyScore.Rank, 25);
    EXPECT_EQ(boards->PlayerWeeklyScore.time, 75);
    Frame();
    EXPECT_EQ(Rows(tour), 10);
    EXPECT_FLOAT_EQ(tour->ContentHeight(), 1150);
    EXPECT_EQ(boards->BestuserweeklyList[0].reward, 300);
    // Moves the list to position 0 and runs the position check by hand, as scrolling would. That
    // adds the next page of 10 rows to the 10 already shown.
    game->world.Get(tour->BestWeeklyScoreUserList)->widget->scrollPosition = 0;
    tour->checkBestScoreUserListPos();
    Frame();
    EXPECT_EQ(Rows(tour), 20);
    EXPECT_FLOAT_EQ(game->Prefs().GetFloat(keys::BestScore), 5);

    // The Cup: the phone number first, with the code from the outbox.
    Entity* canvas = game->world.Find("Canvas");
    Entity* cupPanel = Panel("CupEnter", canvas);
    cupPanel->SetActive(false);
    ui->CupEnter = Ref(cupPanel);
    auto* cup = game->world.Add<ZorovoCup>(*cupPanel);
    // Binds each reference to a new panel through its address, so the checks with Shown below can
    // tell which step of the dialog is open.
    for (auto [name, ref] : std::vector<std::pair<const char*, EntityRef*>>{
             {"Register", &cup->Register}, {"PhoneNumber", &cup->PhoneNumber}, {"EnterCode", &cup->EnterCode},
             {"Enter", &cup->Enter}, {"WrongCode", &cup->WrongCode}, {"Resend", &cup->ButtonResendcode}}) {
        *ref = Ref(Panel(name, cupPanel));
    }
    cup->InputFieldPhonenumber = Ref(Text("Phone", cupPanel, WidgetKind::InputField));
    cup->InputFieldverification = Ref(Text("Code", cupPanel, WidgetKind::InputField));
    cupPanel->SetActive(true);
    EXPECT_TRUE(Shown(cup->Register));
    game->world.Get(cup->InputFieldPhonenumber)->widget->text = "09121234567";
    cup->OpenEnterCode();
    ASSERT_TRUE(Settle());
    std::string outbox = Outbox();
    ASSERT_EQ(outbox.rfind("09121234567 ", 0), 0u) << outbox;
    // Six characters with a letter among them cannot equal the five-character code, so this is
    // certain to be refused.
    game->world.Get(cup->InputFieldverification)->widget->text = "00000x";
    cup->SendCode();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Shown(cup->WrongCode));
    // The outbox line is the number, a space, then the code. Eleven digits and the space put the
    // code at offset 12, and it is 5 characters long.
    game->world.Get(cup->InputFieldverification)->widget->text = outbox.substr(12, 5);
    cup->SendCode();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Shown(cup->Enter));
    EXPECT_EQ(info->phonenumber, "09121234567");

    net->victoryCup(3, 50.5);
    ASSERT_TRUE(Settle());
    BoardPanel("CupLeaderboard", true, ui->CupLeaderboard);
    game->world.Get(ui->CupLeaderboard)->SetActive(true);
    ASSERT_TRUE(Settle());
    // The other players were added to the user-weekly board only, so the player is alone on this
    // one and ranks first.
    ASSERT_EQ(boards->BestCupuserweeklyList.size(), 1u);
    EXPECT_EQ(boards->PlayerCupWeeklyScore.Rank, 1);
    EXPECT_EQ(ErrorPaths(), 0);

    // Sign-in: the consent page in the browser, the link back, a new token.
    Entity* accountPanel = game->world.Get(ui->AccountPanel);
    auto* account = game->world.Add<Account>(*accountPanel);
    account->DisplayName = Ref(Text("Name", accountPanel, WidgetKind::InputField));
    // The label sits inside a button panel because the check at the end of the sign-in looks at
    // the parent's widget.
    account->Login = Ref(Panel("Login", Panel("LoginButton", accountPanel, WidgetKind::Button)));
    account->LoginDone = Ref(Panel("LoginDone", Panel("DoneButton", accountPanel, WidgetKind::Button)));
    // Kept to show that signing in replaces the token, and to search the log for it at the end.
    std::string guestToken = game->Prefs().GetString(keys::Token);
    account->OpenLoginLink();
    ASSERT_EQ(game->links.opened.back(), Base() + "api/gauth-consent");
    // Plays the part of the browser. This client does not follow redirects by default, so the 302
    // and its Location header can be inspected; the target is a link for the game, not a web page.
    httplib::Client browser("127.0.0.1", port);
    auto page = browser.Get("/api/gauth-consent");
    ASSERT_TRUE(page && page->status == 200 && page->body.find("<form") != std::string::npos);
    // The body is form-encoded, so %40 stands for the @ in the address expected in info->Email
    // below.
    auto agreed = browser.Post("/api/gauth-consent", "email=ali%40example.org&name=Ali", "application/x-www-form-urlencoded");
    ASSERT_TRUE(agreed);
    ASSERT_EQ(agreed->status, 302);
    std::string link = agreed->get_header_value("Location");
    ASSERT_EQ(link.rfind("zentrovale://signin?", 0), 0u) << link;
    std::string code = link.substr(link.find('?') + 1);
    game->links.Post(link);
    ASSERT_TRUE(Settle());
    std::string token = game->Prefs().GetString(keys::Token);
    EXPECT_NE(token, guestToken);
    EXPECT_EQ(info->Email, "ali@example.org");
    for (int i = 0; i < 130; i++) Frame();  // the panel refresh 2 s later
    // Switching the panel off and on makes it evaluate its state again, now with the signed-in
    // account.
    accountPanel->SetActive(false);
    accountPanel->SetActive(true);
    EXPECT_TRUE(Shown(account->LoginDone));
    EXPECT_FALSE(game->world.Get(account->LoginDone)->Parent()->widget->interactable);

    // The display name and the coins.
    net->SetUserDisplayName("Ali Reza");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(info->Displayname, "Ali Reza");
    game->Prefs().SetInt(keys::Coin, 777);
    ui->SetCurrency();
    ASSERT_TRUE(Settle());
    // The store finds accounts by the SHA-256 hex of a token, not by the token itself. Starting
    // from the new token checks the account that the sign-in led to.
    std::string signedIn = backend->GetStore().AccountOfToken(Sha256Hex(token));
    ASSERT_TRUE(backend->GetStore().Load(signedIn, acc));
    EXPECT_EQ(acc.name, "Ali Reza");
    EXPECT_EQ(acc.gold, 777);
    EXPECT_EQ(ErrorPaths(), 0);

    // Neither token nor sign-in code reached the log or the analytics file.
    game->analytics.DesignEvent("Cup", game->time.localNow);
    std::string analytics = FileText(game->analytics.FilePath());
    for (const std::string& secret : {guestToken, token, code}) {
        for (const std::string& l : logLines) EXPECT_EQ(l.find(secret), std::string::npos) << l;
        EXPECT_EQ(analytics.find(secret), std::string::npos);
    }
}

// Malformed requests get a 4xx, never a crash or a 5xx.
TEST_P(EndToEnd, MalformedRequestsAreRefused) {
    StartBackend();
    httplib::Client c("127.0.0.1", port);
    // Registers a guest to get a valid token. With it, the cases marked withAuth are refused for
    // their content and not for missing credentials.
    auto reg = c.Post("/api/register", "", "text/plain");
    ASSERT_TRUE(reg && reg->status == 201);
    std::string token = nlohmann::json::parse(reg->body)["id_token"];
    httplib::Headers auth = {{"Authorization", "Bearer " + token}};
    // Each entry breaks one rule: a missing token or field, a wrong JSON type, a value out of
    // range, or text that is not JSON. The long name has 37 characters, 26 and then 11. In the
    // phone path %2F is an encoded slash, so the number decodes to 0912/../x.
    struct Case {
        const char* path;
        std::string body;
        bool withAuth;
    } cases[] = {
        {"/api/account", R"({"name":"x"})", false},
        {"/api/account", "not json", true},
        {"/api/account", R"({"name":12})", true},
        {"/api/account", R"({"name":""})", true},
        {"/api/account", R"({"name":"abcdefghijklmnopqrstuvwxyzabcdefghijk"})", true},
        {"/api/account", R"({"level":1})", true},
        {"/api/account", R"({"level":1,"gold":-5})", true},
        {"/api/account", R"({"level":"1","gold":5})", true},
        {"/api/leaderboards/user-weekly/score", R"({"goal":0,"record":1.0})", true},
        {"/api/leaderboards/user-weekly/score", R"({"goal":3,"record":-1})", true},
        {"/api/leaderboards/user-weekly/score", R"({"goal":3})", true},
        {"/api/leaderboards/user-weekly/score", "[1,2]", true},
        {"/api/leaderboards/user-cup/score", R"({"goal":3,"record":5})", true},  // no verified phone
        {"/api/account/sendVerifyCode/0912%2F..%2Fx", "", true},
        {"/api/account/sendVerifyCode/abc", "", true},
        {"/api/google-authenticate", R"({"authCode":"never-issued"})", false},
        {"/api/google-authenticate", R"({"authCode":[1]})", false},
        {"/api/settings/list", R"({"ids":"CupReward"})", false},
        {"/api/launch", R"({"version":"x"})", false},
        {"/api/launch", std::string(20000, '{'), false},
    };
    for (const Case& k : cases) {
        auto r = c.Post(k.path, k.withAuth ? auth : httplib::Headers{}, k.body, "application/json");
        // An empty result means no response arrived at all, which is how a crashed or hung backend
        // would show up.
        ASSERT_TRUE(r) << k.path;
        EXPECT_GE(r->status, 400) << k.path << " " << k.body.substr(0, 40);
        EXPECT_LT(r->status, 500) << k.path << " " << k.body.substr(0, 40);
    }
    // Rate limits: a fourth code within ten minutes is refused.
    for (int i = 0; i < 3; i++) EXPECT_EQ(c.Post("/api/account/sendVerifyCode/09120000000", auth, "", "text/plain")->status, 200);
    EXPECT_EQ(c.Post("/api/account/sendVerifyCode/09120000000", auth, "", "text/plain")->status, 429);
    // Five wrong codes are each answered with the body "false"; the sixth attempt is turned away
    // with 429 before it counts as a guess.
    for (int i = 0; i < 5; i++) EXPECT_EQ(c.Post("/api/account/verifyPhone/11111", auth, "", "text/plain")->body, "false");
    EXPECT_EQ(c.Post("/api/account/verifyPhone/11111", auth, "", "text/plain")->status, 429);
}

// Runs every TEST_P above once per store. StartBackend compares the string with "sqlite" and takes
// the Redis branch for anything else, so a new name here needs a branch there.
INSTANTIATE_TEST_SUITE_P(Stores, EndToEnd, ::testing::Values("sqlite", "redis"));
