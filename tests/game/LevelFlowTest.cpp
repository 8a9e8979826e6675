// A level played through the player's input: dribble taps, arming, the press and the release,
// the keeper's reaction, goals that advance the level across scene reloads, misses that
// restart it or offer a continue, and the final panel after the last part.

#include <cmath>

#include "GameFixture.h"
#include "platform/BehaviourTypes.h"
#include "platform/Content.h"
#include "opponents/AiGkHandler.h"
#include "play/ArrowHandler.h"
#include "play/BallMainManager.h"
#include "play/GameManager.h"
#include "play/SceneHandler.h"
#include "profile/ProfileKeys.h"
#include "tools/Bot.h"
#include "ui/UiHandler.h"

class LevelFlowTest : public GameFixture {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    // Opens level n at the given part, as the level map would, and runs its first frame.
    void OpenLevel(int level, int part, int force = 0, int cut = 0) {
        Start();
        Prefs().SetInt(keys::FirstStart, 1);
        Prefs().SetInt(keys::Heart, 5);
        Prefs().SetInt(keys::ForceLevel, force);
        Prefs().SetInt(keys::CutLevel, cut);
        Prefs().SetInt(keys::Part, part);
        std::string error;
        G().PinNextLoadSeed(1);  // the load the bot's plans were found on
        ASSERT_TRUE(G().scenes.LoadNow(Bot::LevelScene(level), error)) << error;
        G().Tick(kFrame);
        WaitForTaps();
    }
    // The shell blocks taps for the level's first half second.
    void WaitForTaps() {
        UiHandler* ui = UiHandler::instace;
        for (int i = 0; i < 120 && ui && ui->Showing(ui->AntiTapPanel); i++) G().Tick(kFrame);
    }
    Entity* BallEntity() { return G().world.FindWithTag("Player"); }
    BallMainManager* Ball() { return BallEntity()->Get<BallMainManager>(); }
    GameManager* Controller() { return G().world.Get(Ball()->GameManager)->Get<GameManager>(); }
    void Frames(int n) {
        for (int i = 0; i < n; i++) G().Tick(kFrame);
    }
    void Press() { G().input.QueuePointerDown(0, 360, 760); }
    void Release() { G().input.QueuePointerUp(0, 360, 760); }
    // A plan that scores the part from a fresh load, found by the bot.
    BotPlan Solution(int level, int part, int force = 0, int cut = 0) {
        BotSetup s;
        s.workDir = (dir / "bot").string();
        s.forceLevel = force;
        s.cutLevel = cut;
        Bot bot(s);
        std::optional<BotPlan> plan = bot.Solve(level, part);
        EXPECT_TRUE(plan.has_value()) << "level " << level << " part " << part;
        return plan.value_or(BotPlan{});
    }
};

TEST_F(LevelFlowTest, DribbleTapsAlternateSidesAndResetTheBallFirst) {
    OpenLevel(1, 2);  // open play, the ball short of the shooting area
    ASSERT_FALSE(Ball()->shootArea);
    float sides[2];
    for (float& side : sides) {
        Press();
        Frames(3);  // the press, then a frame with the physics step that applies the tap
        side = BallEntity()->Velocity().x;
        Release();
        Frames(20);
    }
    EXPECT_LT(sides[0], 0);
    EXPECT_GT(sides[1], 0);
    EXPECT_NEAR(std::fabs(sides[0]), std::fabs(sides[1]), 0.5f);  // each tap starts from rest
}

TEST_F(LevelFlowTest, PressInTheShootingAreaFreezesTheAimAndChargesTheLift) {
    OpenLevel(1, 0);  // the ball starts inside the shooting area
    Frames(2);
    ASSERT_TRUE(Ball()->shootArea);
    Entity* target = G().world.Get(Controller()->Target);
    Vec3 before = BallEntity()->Position();
    Press();
    Frames(1);
    float x = target->Position().x;
    float lift = Ball()->FForceUp;
    Frames(30);
    EXPECT_TRUE(Ball()->fix);
    EXPECT_EQ(target->Position().x, x);                    // the sweep has stopped
    EXPECT_GT(Ball()->FForceUp, lift + 0.45f * 10 * Ball()->FixTimeSpeedUp);  // half a second of charge
    EXPECT_LT((BallEntity()->Position() - before).Length(), 0.05f);  // the press never moves the ball
    Frames(60);
    EXPECT_LE(Ball()->FForceUp, Ball()->MaxForceUp + 10 * Ball()->FixTimeSpeedUp * kFrame);
}

TEST_F(LevelFlowTest, ReleaseShootsWithTheForceTableStrength) {
    for (int force : {0, 9}) {
        OpenLevel(1, 0, force);
        Frames(2);
        Press();
        Frames(2);
        Release();
        Frames(3);  // the release, then a frame with the physics step that applies the kick
        float expected = UiHandler::instace->forces[force];
        EXPECT_FLOAT_EQ(Ball()->FForceShoot, expected);
        Vec3 v = BallEntity()->Velocity();
        float horizontal = std::sqrt(v.x * v.x + v.z * v.z);
        float step = G().time.fixedDeltaTime;
        // F * step / m, less one step of drag, gravity and the rolling contact.
        EXPECT_NEAR(horizontal, expected * 10 * step / BallEntity()->body->mass, expected * 0.03f) << force;
        EXPECT_TRUE(Ball()->offTap);
        EXPECT_TRUE(Ball()->cutit);
    }
}

TEST_F(LevelFlowTest, PenaltyKicksAfterADelayWithMoreLiftAndTheKeeperGuesses) {
    OpenLevel(1, 1);
    Frames(2);
    ASSERT_TRUE(Ball()->penalty);
    Press();
    Frames(10);
    Release();
    Frames(1);
    float lift = Ball()->FForceUp;
    Entity* keeper = G().world.Get(Controller()->GK);
    int dives = 0;
    for (const char* d : {"LeftDown", "LeftLong", "LeftShort", "RightDown", "RightLong", "RightShort"}) {
        dives += keeper->animator->GetBool(d) ? 1 : 0;
    }
    EXPECT_LE(dives, 1);  // the keeper chose at the release: one dive, or stays
    EXPECT_LT(BallEntity()->Velocity().Length(), 0.5f);  // not kicked yet
    Frames(static_cast<int>(0.35f / kFrame) + 2);
    EXPECT_FLOAT_EQ(Ball()->FForceShoot, 100);
    EXPECT_FALSE(Ball()->cutit);  // no swerve phase on a penalty
    EXPECT_GT(BallEntity()->Velocity().y, lift * 1.4f * 0.02f / BallEntity()->body->mass * 0.5f);
}

TEST_F(LevelFlowTest, FreeKickStrengthAndReactionDelayFollowTheDistanceBands) {
    struct Case {
        float distance, force, delay;
    } cases[] = {{80, 100, 0}, {80.01f, 108, 0.1f}, {100, 108, 0.1f}, {110, 110, 0.15f}, {110.5f, 115, 0.2f}};
    for (const Case& c : cases) {
        EXPECT_EQ(BallMainManager::FreeKickForce(c.distance), c.force) << c.distance;
        EXPECT_FLOAT_EQ(BallMainManager::ReactionDelay(c.distance), c.delay) << c.distance;
    }
}

TEST_F(LevelFlowTest, KeeperDivesTowardTheAimAndTheCutBendsTheShotBack) {
    OpenLevel(1, 0, 0, 9);
    Frames(2);
    Entity* target = G().world.Get(Controller()->Target);
    // Wait for the sweep to carry the aim well to one side.
    int guard = 0;
    while (std::fabs(target->Position().x) < 5 && guard++ < 600) Frames(1);
    ASSERT_GE(std::fabs(target->Position().x), 5);
    float aim = target->Position().x;
    Press();
    Frames(2);
    Release();
    Frames(3);
    // cut = (goal centre x - aim x) / 9, clamped: the swerve pushes back toward the middle.
    EXPECT_NEAR(Ball()->cut, Clamp(-aim, -9, 9) / 9, 0.05f);
    float vx0 = BallEntity()->Velocity().x;
    Frames(20);
    float vx1 = BallEntity()->Velocity().x;
    EXPECT_GT((vx1 - vx0) * -aim, 0) << "the ball bends back toward the goal centre";
    AiGkHandler* gk = G().world.Get(Controller()->GK)->Get<AiGkHandler>();
    EXPECT_NEAR(gk->i, Clamp(-aim, -9, 9), 0.2f);
    Entity* keeper = G().world.Get(Controller()->GK);
    const char* side = aim > 0 ? "Right" : "Left";
    bool divedToTheAim = false;
    for (const auto& [name, on] : keeper->animator->bools) {
        if (on && name.rfind(side, 0) == 0) divedToTheAim = true;
    }
    EXPECT_TRUE(divedToTheAim);
    Frames(120);
    EXPECT_FALSE(Ball()->cutit);  // the swerve has decayed
    EXPECT_LE(std::fabs(Ball()->cutValue), 0.1f);
}

TEST_F(LevelFlowTest, MissInTheFirstPartRestartsTheLevelAndCostsAHeart) {
    OpenLevel(2, 0);
    Frames(2);
    Entity* target = G().world.Get(Controller()->Target);
    Press();
    Frames(2);
    target->SetPosition({40, 2.9f, 0});  // far wide of the post
    Release();
    // A shot wide, then the decision 3 s after the release.
    Prefs().SetInt(keys::LoseHeart, 0);
    int loads = G().scenes.LoadCount();
    for (int i = 0; i < 6 * 60 && G().scenes.LoadCount() == loads; i++) Frames(1);
    ASSERT_EQ(Prefs().GetInt(keys::Part), 0) << "the shot wide scored";
    EXPECT_EQ(G().scenes.LoadCount(), loads + 1);  // the same level again
    EXPECT_EQ(G().scenes.ActiveName(), "02");
    EXPECT_EQ(Prefs().GetInt(keys::Part), 0);
    EXPECT_EQ(Prefs().GetInt(keys::LoseHeart), 1);
    EXPECT_FALSE(UiHandler::instace->Showing(UiHandler::instace->PanelContinue));
}

TEST_F(LevelFlowTest, MissInALaterPartOffersTheContinue) {
    OpenLevel(2, 2);  // the penalty
    Frames(2);
    GameManager* gm = Controller();
    Entity* target = G().world.Get(gm->Target);
    Press();
    Frames(2);
    target->SetPosition({40, 2.9f, 0});  // far wide of the post
    Release();
    int loads = G().scenes.LoadCount();
    Frames(4 * 60);
    ASSERT_FALSE(gm->goal);
    EXPECT_EQ(G().scenes.LoadCount(), loads);
    EXPECT_TRUE(UiHandler::instace->Showing(UiHandler::instace->PanelContinue));
    EXPECT_EQ(Prefs().GetInt(keys::Part), 2);
}

TEST_F(LevelFlowTest, ContinueOfferCountsDownToARestartOrIsPaidForARetry) {
    for (bool pay : {false, true}) {
        SCOPED_TRACE(pay ? "paid" : "expired");
        OpenLevel(2, 2);
        Prefs().SetInt(keys::Coin, 20);
        Prefs().SetInt(keys::LoseHeart, 0);
        Frames(2);
        GameManager* gm = Controller();
        G().world.Get(gm->Target)->FindBehaviour("TargetMove")->SetEnabled(false);
        G().world.Get(gm->Target)->SetPosition({40, 2.9f, 0});
        Press();
        Frames(2);
        Release();
        UiHandler* ui = UiHandler::instace;
        for (int i = 0; i < 4 * 60 && !ui->Showing(ui->PanelContinue); i++) Frames(1);
        ASSERT_TRUE(ui->Showing(ui->PanelContinue));
        int loads = G().scenes.LoadCount();
        if (pay) {
            ui->ContinueBtnAction();
            Frames(1);
            EXPECT_EQ(Prefs().GetInt(keys::Coin), 0);
            EXPECT_EQ(Prefs().GetInt(keys::Part), 2);  // the missed part again
            EXPECT_EQ(Prefs().GetInt(keys::LoseHeart), 0);
        } else {
            Frames(static_cast<int>(3.5f / kFrame));
            EXPECT_EQ(G().scenes.LoadCount(), loads);  // about 4 s from a full fill
            Frames(static_cast<int>(0.6f / kFrame));
            EXPECT_EQ(Prefs().GetInt(keys::Coin), 20);
            EXPECT_EQ(Prefs().GetInt(keys::Part), 0);  // the level starts again and costs a heart
            EXPECT_EQ(Prefs().GetInt(keys::LoseHeart), 1);
        }
        EXPECT_EQ(G().scenes.LoadCount(), loads + 1);
    }
}

TEST_F(LevelFlowTest, ThreeGoalsAdvanceThePartsAndOpenTheFinalPanel) {
    const int level = 2;  // competition: free kick, open play, penalty
    BotPlan plans[3] = {Solution(level, 0), Solution(level, 1), Solution(level, 2)};
    OpenLevel(level, 0);
    Prefs().SetInt(keys::Coin, 100);
    const int firstLoads = G().scenes.LoadCount();
    for (int part = 0; part < 3; part++) {
        SCOPED_TRACE(part);
        int loads = G().scenes.LoadCount();
        BotAttempt a = Bot::Drive(G(), plans[part]);
        ASSERT_TRUE(a.goal) << a.outcome;
        EXPECT_EQ(Prefs().GetInt(keys::Part), part + 1);
        EXPECT_EQ(Prefs().GetInt(keys::LoseHeart), 0);
        G().PinNextLoadSeed(1);  // the next part plays as the bot found it
        // The victory starts 3 s after the release and the scene reloads 3 s later.
        for (int i = 0; i < 8 * 60 && G().scenes.LoadCount() == loads; i++) Frames(1);
        if (part < 2) {
            ASSERT_EQ(G().scenes.LoadCount(), loads + 1);
            Frames(1);
            ASSERT_EQ(G().scenes.ActiveName(), "02");
            EXPECT_EQ(G().world.FindPath("SceneHandler")->Get<SceneHandler>()->t, part + 1);
        }
    }
    EXPECT_EQ(G().scenes.LoadCount(), firstLoads + 2);  // a reload after each of the first two goals only
    UiHandler* ui = UiHandler::instace;
    EXPECT_TRUE(ui->Showing(ui->PanelFinalLevelComp));
    EXPECT_EQ(Prefs().GetInt(keys::Level), 1);
    EXPECT_EQ(Prefs().GetInt(keys::Coin), 150);
    EXPECT_EQ(Prefs().GetInt(keys::Cup), 1);
    EXPECT_EQ(ui->Text(ui->team2resultF), std::to_string(2 + 1));  // the part's score line plus the goal
}

TEST_F(LevelFlowTest, MatchClockShowsTheSecondAheadFromThePartsAuthoredTime) {
    struct Case {
        float time;
        const char* text;
    } cases[] = {{2700, "45:01"}, {2705.9f, "45:06"}, {2706.2f, "45:07"}, {5999, "100:00"}, {0, "00:01"}};
    for (const Case& c : cases) EXPECT_EQ(SceneHandler::ClockText(c.time), c.text) << c.time;

    OpenLevel(2, 0);  // authored at 70 minutes
    UiHandler* ui = UiHandler::instace;
    EXPECT_EQ(ui->Text(ui->timer), "70:01");
}

TEST_F(LevelFlowTest, OpponentsChangeKitWhenTheyWouldWearThePlayersColours) {
    OpenLevel(2, 0);  // opponents authored in shirt 0 and shorts 4
    SceneHandler* sh = G().world.FindPath("SceneHandler")->Get<SceneHandler>();
    struct Case {
        int shirt, shorts;           // the player's kit
        int aiShirt, aiShorts;       // authored for the opponents
        int wantShirt, wantShorts;
    } cases[] = {{6, 0, 6, 3, 2, 3}, {6, 0, 3, 3, 3, 3}, {0, 5, 0, 5, 4, 8}, {8, 6, 8, 6, 4, 1}, {4, 2, 4, 2, 8, 5}};
    for (const Case& c : cases) {
        for (int i = 0; i < 9; i++) {
            Prefs().SetInt(keys::ShirtKey(i), i == c.shirt ? 2 : 1);
            Prefs().SetInt(keys::ShortsKey(i), i == c.shorts ? 2 : 1);
        }
        sh->AiShirt = c.aiShirt;
        sh->AiShorts = c.aiShorts;
        sh->CheckClothKit();
        EXPECT_EQ(sh->AiShirt, c.wantShirt) << c.shirt << " vs " << c.aiShirt;
        EXPECT_EQ(sh->AiShorts, c.wantShorts) << c.shorts << " vs " << c.aiShorts;
        EXPECT_EQ(sh->PlayerShirtForUi, c.shirt);
        EXPECT_EQ(G().GetMaterial(sh->AiShirtMat)->color, UiHandler::instace->Colors[c.wantShirt]);
    }
}

TEST_F(LevelFlowTest, KeeperReactsAQuarterSecondAfterAFreeKickAndAtOnceToANearShot) {
    auto dived = [](Entity* keeper) {
        for (const auto& [name, on] : keeper->animator->bools) {
            if (on) return true;
        }
        return false;
    };
    struct Case {
        int level, part;
        int quietFrames;  // frames after the release's frame in which the keeper has not moved yet
    } cases[] = {{2, 0, 14}, {1, 0, 0}};  // a free kick: 0.25 s; open play from 80 units or less: next frame
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        OpenLevel(c.level, c.part);
        Frames(2);
        Entity* keeper = G().world.Get(Controller()->GK);
        Press();
        Frames(2);
        Release();
        Frames(1);  // the release
        for (int i = 0; i < c.quietFrames; i++) {
            EXPECT_FALSE(dived(keeper)) << "frame " << i;
            Frames(1);
        }
        Frames(1);
        EXPECT_TRUE(dived(keeper));
    }
}

TEST_F(LevelFlowTest, ABallInsideTheGoalRestsOnTheGrassUnderTheNet) {
    for (float z : {1.0f, 2.5f, 4.2f}) {
        OpenLevel(1, 0);
        Frames(2);
        BallEntity()->SetPosition({2, 0.6f, z});
        BallEntity()->SetVelocity(kVecZero);
        Frames(60);
        EXPECT_GT(BallEntity()->Position().y, 0.35f) << "z " << z;
    }
}

TEST_F(LevelFlowTest, AKickedBallBackInTheShootingAreaShowsNoArrowAndNoPrompt) {
    OpenLevel(1, 0);  // the ball starts inside the shooting area
    Frames(2);
    GameManager* gm = Controller();
    Entity* arrow = G().world.Get(G().world.Get(gm->ShootArrow)->Get<ArrowHandler>()->Arrow);
    ASSERT_TRUE(arrow && arrow->ActiveSelf());
    Press();
    Frames(2);
    Release();
    Frames(3);
    ASSERT_TRUE(Ball()->offTap);
    EXPECT_FALSE(arrow->ActiveSelf());
    // Blocked and rolling back: out of the area and into it again.
    BallEntity()->SetPosition({0, 0.5f, -70});
    BallEntity()->SetVelocity(kVecZero);
    Frames(3);
    BallEntity()->SetPosition({0, 0.5f, -34});
    Frames(60);
    EXPECT_FALSE(arrow->ActiveSelf());
    for (int i = 0; i < 3; i++) {
        Entity* prompt = G().world.FindPath("CanvasMenu/Captions/Shoot" + std::to_string(i));
        ASSERT_TRUE(prompt);
        EXPECT_FALSE(prompt->ActiveSelf()) << prompt->name;
    }
}

// What ended a missed attempt is told beside the red flash: a shot at the keeper, wide, over
// the bar, into the wall.
TEST_F(LevelFlowTest, AMissSaysWhatHappened) {
    struct Case {
        const char* what;
        int level, part;
        Vec3 aim;
        int holdFrames;
        const char* caption;
    } cases[] = {
        {"at the keeper", 1, 0, {0, 2.9f, 0}, 2, "MissSave"},
        {"wide", 1, 0, {40, 2.9f, 0}, 2, "MissWide"},
        {"over", 1, 0, {0, 2.9f, 0}, 120, "MissOver"},  // held to the full lift at the part's charge rate
        {"into the wall", 2, 0, {}, 23, "MissBlock"},  // at chest height through a wall member, jumping or not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenLevel(c.level, c.part);
        Frames(2);
        GameManager* gm = Controller();
        Entity* target = G().world.Get(gm->Target);
        target->FindBehaviour("TargetMove")->SetEnabled(false);
        Vec3 aim = c.aim;
        if (Entity* wall = G().world.FindPath("Part" + std::to_string(c.part + 1) + "/Wall1")) {
            Vec3 from = BallEntity()->Position(), to = wall->Position();
            aim = from + (to - from) * (-from.z / (to.z - from.z));
            aim.y = 1;
        }
        target->SetPosition(aim);
        Press();
        Frames(c.holdFrames);
        Release();
        Entity* caption = G().world.FindPath(std::string("CanvasMenu/Captions/") + c.caption);
        ASSERT_TRUE(caption);
        bool shown = false;
        for (int i = 0; i < int(2.9f / kFrame) && !shown; i++) {  // before the decision reloads the part
            Frames(1);
            shown = caption->ActiveSelf();
        }
        EXPECT_FALSE(gm->goal);
        EXPECT_TRUE(shown) << "miss " << static_cast<int>(gm->miss) << " ball at " << BallEntity()->Position().x << ", "
                           << BallEntity()->Position().y << ", " << BallEntity()->Position().z;
        int captions = 0;
        for (const char* name : {"MissSave", "MissBlock", "MissTackle", "MissObstacle", "MissPost", "MissWide",
                                 "MissOver", "MissOut", "MissShort"}) {
            captions += G().world.FindPath(std::string("CanvasMenu/Captions/") + name)->ActiveSelf();
        }
        EXPECT_EQ(captions, 1) << "one caption says it";
    }
}

// The clock converts the authored time to whole minutes and seconds, so it must stay in range.
TEST(LevelFlowContentTest, AMatchTimeOrScoreOutsideTheClocksRangeIsRefused) {
    BehaviourTypes types;
    RegisterGameBehaviours(types);
    Content content(types);
    struct Case {
        const char* result;
        const char* field;
    } cases[] = {{R"({ "time": 1e300 })", "result[0].time"},
                 {R"({ "time": -5 })", "result[0].time"},
                 {R"({ "team1": 2147483648 })", "result[0].team1"},
                 {R"({ "team2": -1 })", "result[0].team2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        auto scene = nlohmann::json::parse(std::string(R"({ "scene": "L", "entities": [ { "name": "SceneHandler",
            "behaviours": [ { "type": "SceneHandler", "fields": { "result": [ )") + c.result + " ] } } ] } ] }");
        SceneDesc desc;
        std::string error;
        EXPECT_FALSE(content.ParseScene(scene, "scenes/L.json", desc, error));
        EXPECT_NE(error.find("scenes/L.json: entity 'SceneHandler': SceneHandler: field '" + std::string(c.field) + "'"),
                  std::string::npos) << error;
        EXPECT_NE(error.find("range"), std::string::npos) << error;
    }
}
