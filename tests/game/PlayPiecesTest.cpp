// The small pieces of play on their own: the follow camera's modes, the captions' timing
// windows and the aim arrow.

#include "GameFixture.h"
#include "play/ArrowHandler.h"
#include "play/CameraHandler.h"
#include "play/UiDialogueManager.h"
#include "profile/ProfileKeys.h"

// Runs the camera follower, the caption manager and the aim arrow one at a time, on entities the
// tests build by hand in the start-up scene. Setup starts the game and switches the loader off, so
// its timed menu load cannot replace the scene under a test. Each test wires a component through
// its public fields, advances the clock in fixed steps and reads back positions or active flags.
// The wiring has to be finished before the first tick, because the components work from those
// fields. Cases that loop destroy their entities and tick once before building the next set.
class PlayPiecesTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Start();
        G().world.FindPath("Loader")->SetActive(false);  // stay in this scene: no menu 1.5 s later
    }
    // The entity is placed before it is switched on or off, and the returned pointer stays owned
    // by the world, so tests remove it with Destroy.
    Entity* Make(const std::string& name, const Vec3& at = kVecZero, bool active = true) {
        Entity* e = G().world.Create(name);
        e->SetPosition(at);
        e->SetActive(active);
        return e;
    }
    CameraHandler* Camera(const Vec3& at, Entity* target, int mode, float xoffset, bool lerp, float speed) {
        Entity* cam = Make("Cam", at);
        cam->tag = "MainCamera";
        // The leading :: is needed because the helper method Camera hides the type of the same
        // name inside this class.
        cam->camera = ::Camera{};
        CameraHandler* c = G().world.Add<CameraHandler>(*cam);
        c->Player.id = target->Id();
        c->FollowMode = mode;
        c->Xoffset = xoffset;
        c->Lerp = lerp;
        c->LerpSpeed = speed;
        return c;
    }
    void Ticks(int n) {
        for (int i = 0; i < n; i++) G().Tick(0.02f);  // one physics tick a frame
    }
};

TEST_F(PlayPiecesTest, CameraFollowsOnlyTheChosenAxesWithTheXFactor) {
    // With the ball at (4, 1, 3) and a factor of 0.5, a followed x becomes 4 * 0.5 = 2, while y
    // and z are taken unscaled. Axes outside the mode keep the camera's own 0, 5 or -10. Mode 9
    // matches no axis set, so nothing moves.
    struct Case {
        int mode;
        Vec3 want;
    } cases[] = {{CameraHandler::XAxisPosition, {2, 5, -10}},  {CameraHandler::YAxisPosition, {0, 1, -10}},
                 {CameraHandler::ZAxisPosition, {0, 5, 3}},    {CameraHandler::XYPosition, {2, 1, -10}},
                 {CameraHandler::XZPosition, {2, 5, 3}},       {CameraHandler::XYZPosition, {2, 1, 3}},
                 {9, {0, 5, -10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Entity* ball = Make("Ball", {4, 1, 3});
        CameraHandler* cam = Camera({0, 5, -10}, ball, c.mode, 0.5f, false, 0);
        Ticks(1);
        Vec3 p = cam->GetEntity().Position();
        EXPECT_FLOAT_EQ(p.x, c.want.x);
        EXPECT_FLOAT_EQ(p.y, c.want.y);
        EXPECT_FLOAT_EQ(p.z, c.want.z);
        G().world.Destroy(cam->GetEntity());
        G().world.Destroy(*ball);
        Ticks(1);
    }
}

TEST_F(PlayPiecesTest, SmoothFollowSettlesOffTargetUnlessTheXFactorIsOne) {
    for (float xoffset : {1.0f, 0.5f}) {
        Entity* ball = Make("Ball", {4, 1, 3});
        CameraHandler* cam = Camera({0, 5, -10}, ball, CameraHandler::XAxisPosition, xoffset, true, 0.1f);
        // The distance to the settling point shrinks by 0.9k each tick, so 400 ticks leave nothing
        // measurable even at k = 1. The two factors end at 4 and at 0.2 / 0.55, about 0.364.
        Ticks(400);
        float x = cam->GetEntity().Position().x;
        // x = (x + (4 - x) * 0.1) * k settles at 0.4k / (1 - 0.9k).
        float settle = 0.4f * xoffset / (1 - 0.9f * xoffset);
        EXPECT_NEAR(x, settle, 0.01f) << xoffset;
        G().world.Destroy(cam->GetEntity());
        G().world.Destroy(*ball);
        Ticks(1);
    }
}

TEST_F(PlayPiecesTest, LerpSpeedAboveOneSnaps) {
    Entity* ball = Make("Ball", {4, 1, 3});
    // A speed of 7 has to act as 1: used unclamped, the first step would carry x from 0 to 28
    // instead of stopping at the ball's 4.
    CameraHandler* cam = Camera({0, 5, -10}, ball, CameraHandler::XYZPosition, 1, true, 7);
    Ticks(1);
    EXPECT_EQ(cam->GetEntity().Position(), (Vec3{4, 1, 3}));
}

TEST_F(PlayPiecesTest, DisableFollowStopsOnlyOnTheMenuOnceTheCameraIsIn) {
    Entity* ball = Make("Ball", {4, 1, 3});
    CameraHandler* cam = Camera({0, 5, -10}, ball, CameraHandler::XAxisPosition, 1, true, 0.1f);
    Ticks(200);  // a delayed "disableFollow" falls due every tick, a second behind
    // 200 ticks are 4 s, well past the one-second delay, so the delayed call has already run many
    // times here. Outside the menu it must leave following on.
    EXPECT_TRUE(cam->FollowPosition);
    EXPECT_TRUE(cam->IsInvoking("disableFollow"));

    std::string error;
    ASSERT_TRUE(G().scenes.LoadNow("Menu", error)) << error;
    Entity* target = Make("Player", {3, 2, -2});
    CameraHandler* menuCam = Camera({1, 6, -10}, target, CameraHandler::XYZPosition, 1, true, 1);
    menuCam->checkOffset(-15);
    // Offset is target minus camera with the wanted depth in place of the camera's own: 3 - 1, 2 -
    // 6 and -2 - (-15). The camera then goes to target minus offset, which at speed 1 takes a
    // single tick.
    EXPECT_EQ(menuCam->Offset, (Vec3{2, -4, 13}));  // keeps x and y distance, heads for depth -15
    Ticks(1);
    EXPECT_EQ(menuCam->GetEntity().Position(), (Vec3{1, 6, -15}));
    // 60 ticks are 1.2 s, enough for a delayed call made after the camera reached its depth to
    // fall due.
    Ticks(60);
    EXPECT_TRUE(menuCam->FollowPosition);  // out at -15 the camera keeps following
    // The target moves first because the offset is worked out from its position at the time of the
    // call: 0 - (-2) = 2, which puts the camera at depth -2.
    target->SetPosition({3, 2, 0});
    menuCam->checkOffset(-2);
    Ticks(60);  // moved in past -3.5: the map's pan-and-zoom control takes over
    EXPECT_FLOAT_EQ(menuCam->GetEntity().Position().z, -2);
    EXPECT_FALSE(menuCam->FollowPosition);
}

TEST_F(PlayPiecesTest, ShootPromptIsSuppressedRightAfterTheStartCaption) {
    // The pairs straddle the end of each suppression window by 0.01 s: a request is dropped up to
    // about 0.4 s after the competition caption and up to about 0.2 s after the training one.
    struct Case {
        bool training;
        float armedAfter;  // seconds from the start caption to the prompt's request (it shows 0.1 s later)
        bool prompt;
    } cases[] = {{false, 0.39f, false}, {false, 0.41f, true}, {true, 0.19f, false}, {true, 0.21f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.training) + " " + std::to_string(c.armedAfter));
        // The stored part index picks the caption, so it is set before the caption is asked for.
        Prefs().SetInt(keys::Part, 2);
        Entity* holder = Make("UIDs");
        UiDialogueManager* ui = G().world.Add<UiDialogueManager>(*holder);
        Entity* prompt = Make("Shoot0", kVecZero, false);
        Entity* pos2 = Make("Pos2", kVecZero, false);
        ui->Shoot = {EntityRef{prompt->Id()}};
        // The two empty references only fill slots 0 and 1, so that index 2 finds the caption.
        ui->CompPos = ui->TrainPos = {EntityRef{}, EntityRef{}, EntityRef{pos2->Id()}};
        if (c.training) ui->TrainPosTxt();
        else ui->CompPosTxt();
        EXPECT_TRUE(pos2->ActiveSelf());  // the third part's caption
        // Adding 0.5 rounds to the nearest frame; plain truncation could lose one when the float
        // quotient lands just under 39 or 41.
        int armFrames = static_cast<int>(c.armedAfter / 0.01f + 0.5f);
        for (int i = 0; i < armFrames; i++) G().Tick(0.01f);
        ui->ShootTxt();  // 0.15 s after arming; the prompt shows 0.1 s later unless suppressed
        for (int i = 0; i < 40; i++) G().Tick(0.01f);
        EXPECT_EQ(prompt->ActiveSelf(), c.prompt);
        G().world.Destroy(*holder);
        G().world.Destroy(*prompt);
        G().world.Destroy(*pos2);
        G().Tick(0.01f);
    }
}

TEST_F(PlayPiecesTest, GoalCaptionsAndTheRedFlashAreNeverSuppressed) {
    Entity* holder = Make("UIDs");
    UiDialogueManager* ui = G().world.Add<UiDialogueManager>(*holder);
    Entity* goal = Make("Goal0", kVecZero, false);
    Entity* red = Make("Red", kVecZero, false);
    ui->CompGoal = {EntityRef{goal->Id()}};
    ui->RedEffect.id = red->Id();
    ui->CompPosTxt();  // nothing at this part index: shows nothing, still suppresses prompts
    ui->CompGoalTxt();
    ui->RedEffectOpen();
    // No tick has passed since the calls, so both must have been shown at once and not through a
    // delay.
    EXPECT_TRUE(goal->ActiveSelf());
    EXPECT_TRUE(red->ActiveSelf());
    ui->TrainGoal.clear();
    ui->TrainGoalTxt();  // an empty set shows nothing and does not fail
}

TEST_F(PlayPiecesTest, ArrowKeepsPointingAtTheTargetAcrossOffAndOn) {
    Entity* ball = Make("Ball", {0, 0.5f, -40});
    Entity* target = Make("Target", {6, 2.9f, 0});
    Entity* gate = Make("Gate", {0, 2.9f, 0});
    Entity* helper = Make("Helper");
    Entity* rig = Make("Rig");
    // The handler sits on the parent, which stays active while the arrow itself is switched off
    // and on.
    Entity* arrow = G().world.Create("Arrow", rig);
    arrow->SetActive(false);
    ArrowHandler* a = G().world.Add<ArrowHandler>(*rig);
    a->Ball.id = ball->Id();
    a->Target.id = target->Id();
    a->Arrow.id = arrow->Id();
    a->GateCenter.id = gate->Id();
    a->CamHelper.id = helper->Id();
    a->ArrowTurnOn();
    Ticks(2);
    a->ArrowTurnOff();
    // Both ends of the aim line move while the arrow is hidden, so a direction kept from before
    // would fail the checks below.
    target->SetPosition({-5, 2.9f, 0});
    ball->SetPosition({3, 0.5f, -30});
    Ticks(2);
    a->ArrowTurnOn();
    Ticks(1);
    EXPECT_TRUE(arrow->ActiveSelf());
    EXPECT_EQ(rig->Position(), ball->Position());
    Vec3 want = (target->Position() - ball->Position()).Normalized();
    Vec3 f = arrow->Forward();
    // The dot product of two unit vectors is 1 only when they point the same way; 1e-4 allows just
    // under one degree. The helper is checked against the gate's centre, not against the target.
    EXPECT_NEAR(Dot(f, want), 1, 1e-4);
    EXPECT_NEAR(Dot(helper->Forward(), (gate->Position() - helper->Position()).Normalized()), 1, 1e-4);
}
