// The real levels as the renderer draws them: a free kick of level 2 before the shot, the ball in
// flight, the celebration through a victory camera, and Persian text in a panel. Each frame is
// saved below screenshots/ for a look by eye.

#include <cmath>
#include <optional>

#include "DesktopFixture.h"
#include "platform/Projection.h"
#include "play/BallMainManager.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"
#include "tools/Bot.h"
#include "startup/GameBehaviours.h"
#include "ui/UiHandler.h"

namespace {

constexpr int kLevel = 2;  // a free kick with a wall, open play with a chaser, a penalty

// The pointer where the bot presses: open pitch, clear of the UI.
constexpr float kPressX = 360, kPressY = 760;


}  // namespace

class LevelScreenshotTest : public DesktopTest {
protected:
    // Boots the game on the build's content and opens level 2 at a part, as the level map would.
    void OpenLevel(int part) {
        ProfileStore& prefs = BootOnBuildContent();
        prefs.SetInt(keys::ForceLevel, 0);
        prefs.SetInt(keys::CutLevel, 0);
        prefs.SetInt(keys::Part, part);
        std::string error;
        ASSERT_TRUE(game->scenes.LoadNow(Bot::LevelScene(kLevel), error)) << error;
        game->Tick(kFrame);
        // Taps reach the level once the shell's first-half-second blocker is gone, as for the bot.
        UiHandler* ui = UiHandler::instace;
        for (int i = 0; i < 120 && ui && ui->Showing(ui->AntiTapPanel); i++) game->Tick(kFrame);
    }
    void Seconds(float s) {
        for (float t = 0; t < s; t += kFrame) game->Tick(kFrame);
    }
    Entity& Ball() { return *game->world.FindWithTag("Player"); }
    Entity& Camera() { return *game->RenderCamera(); }
    // Where a world point shows in the last frame, through the camera that drew it.
    Vec2 Screen(const Vec3& p) {
        Vec2 s{-1000, -1000};
        EXPECT_TRUE(WorldToScreen(Camera(), p, width, height, s));
        return s;
    }
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F test) const {
        int hit = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); y++) {
            for (int x = std::max(0, x0); x < std::min(width, x1); x++) hit += test(At(x, y));
        }
        return hit;
    }
    template <class F>
    float Share(int x0, int y0, int x1, int y1, F test) const {
        int n = (std::min(width, x1) - std::max(0, x0)) * (std::min(height, y1) - std::max(0, y0));
        return n > 0 ? static_cast<float>(Count(x0, y0, x1, y1, test)) / n : 0.0f;
    }
    template <class F>
    float Around(Vec2 c, int half, F test) const {
        int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
        return Share(x - half, y - half, x + half + 1, y + half + 1, test);
    }
    // The share of the square around the ball that changes when the ball is not drawn.
    float BallInk(Vec2 at, int half) {
        std::vector<uint8_t> with = pixels;
        Ball().mesh->enabled = false;
        Draw();
        Ball().mesh->enabled = true;
        std::vector<uint8_t> without = pixels;
        pixels = with;
        int n = 0, changed = 0;
        for (int y = static_cast<int>(at.y) - half; y <= static_cast<int>(at.y) + half; y++) {
            for (int x = static_cast<int>(at.x) - half; x <= static_cast<int>(at.x) + half; x++, n++) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                size_t i = static_cast<size_t>((y * width + x) * 4);
                changed += std::abs(with[i] - without[i]) + std::abs(with[i + 1] - without[i + 1]) +
                               std::abs(with[i + 2] - without[i + 2]) > 60;
            }
        }
        return static_cast<float>(changed) / n;
    }
    // A widget's rectangle in framebuffer pixels.
    Rect WidgetRect(const std::string& path) {
        Entity* e = game->world.FindPath(path);
        EXPECT_TRUE(e && e->widget) << path;
        if (!e || !e->widget) return {};
        float kx = static_cast<float>(width) / game->display.screenWidth, ky = static_cast<float>(height) / game->display.screenHeight;
        const Rect& r = e->widget->rect;
        return {r.x * kx, r.y * ky, r.w * kx, r.h * ky};
    }

    // A plan that scores the part from a fresh load, found once for the whole run.
    static const BotPlan& FreeKickPlan(const std::filesystem::path& work) {
        static std::optional<BotPlan> plan;
        if (!plan) {
            BotSetup s;
            s.workDir = (work / "bot").string();
            plan = Bot(s).Solve(kLevel, 0);
            if (!plan) plan = BotPlan{};
        }
        return *plan;
    }
};

TEST_F(LevelScreenshotTest, TheFreeKickShowsTheBallOnThePitchAndTheScore) {
    OpenLevel(0);
    Seconds(0.5f);
    Draw();
    Save("level_before_kick");
    ASSERT_EQ(&Camera(), game->MainCamera()) << "the level's own camera draws the play";

    // the ball: white and black panels where it projects, not the grass around it
    Vec2 ball = Screen(Ball().Position());
    ASSERT_TRUE(ball.x > 0 && ball.x < width && ball.y > height / 2 && ball.y < height) << ball.x << "," << ball.y;
    EXPECT_GT(Around(ball, 3, [](Rgb c) { return c.BallColoured(); }), 0.8f);
    EXPECT_EQ(Around(ball, 3, [](Rgb c) { return c.Green(); }), 0.0f);
    EXPECT_GT(BallInk(ball, 6), 0.5f) << "the ball itself is drawn there";

    EXPECT_GT(Share(0, height / 2, width, height, [](Rgb c) { return c.Green(); }), 0.75f) << "the pitch fills the lower half";

    // the goal mouth is in view, and the player's figure stands by the ball in the worn shirt
    for (Vec3 post : {Vec3{-8.8f, 2.9f, 0}, Vec3{8.8f, 2.9f, 0}}) {
        Vec2 p = Screen(post);
        EXPECT_TRUE(p.x > 0 && p.x < width && p.y > 0 && p.y < height / 2) << p.x << "," << p.y;
    }
    Entity* torso = game->world.FindPath("Part1/Striker/Body/Torso");
    ASSERT_NE(torso, nullptr);
    const Color shirt = game->content.Materials()[torso->mesh->material].color;
    EXPECT_GT(Around(Screen(torso->Position()), 4, [&](Rgb c) { return LooksLike(c, shirt); }), 0.7f)
        << "the figure's shirt in the worn colour";

    // the score panel: a dark navy plate with white digits over whatever the stadium shows there
    Rect score = WidgetRect("CanvasMenu/ResultComp");
    ASSERT_GT(score.w, 100);
    int x0 = static_cast<int>(score.x), y0 = static_cast<int>(score.y);
    int x1 = static_cast<int>(score.x + score.w), y1 = static_cast<int>(score.y + score.h);
    auto plate = [](Rgb c) { return c.b >= c.r && std::max({c.r, c.g, c.b}) < 90; };
    auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    EXPECT_GT(Share(x0 + 8, y0 + 8, x1 - 8, y1 - 8, plate), 0.6f);
    EXPECT_GT(Share(x0, y0, x1, y1, white), 0.01f) << "the score's digits";
}

TEST_F(LevelScreenshotTest, AScoredFreeKickFliesAndEndsInTheCelebration) {
    const BotPlan& plan = FreeKickPlan(dir);
    OpenLevel(0);
    Draw();
    const std::vector<uint8_t> placed = pixels;

    // The plan's input, frame by frame, as the bot gives it.
    BallMainManager* manager = Ball().Get<BallMainManager>();
    float t = 0, nextTap = 0.4f, armedAt = -1, pressAt = -1, releaseAt = -1;
    bool tapHeld = false;
    while (t < 20 && (releaseAt < 0 || t < releaseAt + 0.3f)) {
        if (tapHeld) {
            game->input.QueuePointerUp(0, kPressX, kPressY);
            tapHeld = false;
        } else if (armedAt < 0) {
            if (manager->shootArea) {
                armedAt = t;
            } else if (t >= nextTap) {
                game->input.QueuePointerDown(0, kPressX, kPressY);
                tapHeld = true;
                nextTap = t + plan.tapInterval;
            }
        }
        if (armedAt >= 0 && pressAt < 0 && t >= armedAt + plan.pressAt && !tapHeld) {
            game->input.QueuePointerDown(0, kPressX, kPressY);
            pressAt = t;
        }
        if (pressAt >= 0 && releaseAt < 0 && t >= pressAt + plan.hold) {
            game->input.QueuePointerUp(0, kPressX, kPressY);
            releaseAt = t;
        }
        game->Tick(kFrame);
        t += kFrame;
    }
    ASSERT_GE(releaseAt, 0) << "the shot was never released: " << plan.ToString();

    // 0.3 s after the release: the ball is on its way, drawn where it projects
    Draw();
    Save("level_in_flight");
    Vec3 at = Ball().Position();
    EXPECT_TRUE(at.y > 1 || Ball().Velocity().Length() > 20) << "y " << at.y << ", speed " << Ball().Velocity().Length();
    Vec2 ball = Screen(at);
    ASSERT_TRUE(ball.x > 0 && ball.x < width && ball.y > 0 && ball.y < height) << ball.x << "," << ball.y;
    EXPECT_GT(Around(ball, 2, [](Rgb c) { return c.BallColoured(); }), 0.8f);
    EXPECT_GT(BallInk(ball, 4), 0.5f) << "the ball itself is drawn there";

    // the goal, then the celebration 3 s after the release
    Entity* victory = game->world.FindPath("Victory");
    ASSERT_NE(victory, nullptr);
    while (t < releaseAt + 6 && !victory->ActiveInHierarchy()) {
        game->Tick(kFrame);
        t += kFrame;
    }
    ASSERT_TRUE(victory->ActiveInHierarchy()) << "no goal from " << plan.ToString();
    Seconds(0.8f);  // the figures are into their celebration
    ASSERT_EQ(Camera().Parent(), victory) << "a victory camera draws, not " << Camera().name;
    Draw();
    Save("level_victory");

    int changed = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        changed += std::abs(pixels[i] - placed[i]) + std::abs(pixels[i + 1] - placed[i + 1]) + std::abs(pixels[i + 2] - placed[i + 2]) > 90;
    }
    EXPECT_GT(changed, static_cast<int>(pixels.size() / 4 / 3)) << "a new view, not the free kick's";
    // the group of figures is no figure itself: no shadow of its own on the goal line
    const std::vector<uint8_t> celebrating = pixels;
    std::optional<Animator> group = victory->animator;
    victory->animator.reset();
    Draw();
    victory->animator = group;
    // (drawn again the UI comes from its own layer, which rounds its blending by a level or two)
    size_t own = 0;
    for (size_t i = 0; i < pixels.size(); i++) own += std::abs(pixels[i] - celebrating[i]) > 2;
    EXPECT_EQ(own, 0u) << "the animated group draws something of its own";

    // through each of the victory cameras, the celebrating figures in the player's kit
    const Color kit = game->content.Materials()[game->content.MaterialIndex("PlayerShirt")].color;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) game->world.FindPath("Victory/Cam" + std::to_string(j))->SetActive(i == j);
        Draw();
        int shown = 0;
        for (const char* figure : {"Victory/Hero/Torso", "Victory/Mate1/Torso", "Victory/Mate2/Torso"}) {
            Vec2 s;
            bool inFrame = WorldToScreen(Camera(), game->world.FindPath(figure)->Position(), width, height, s) && s.x >= 4 &&
                           s.x < width - 4 && s.y >= 4 && s.y < height - 4;
            shown += inFrame && Around(s, 4, [&](Rgb c) { return LooksLike(c, kit); }) > 0.7f;
        }
        EXPECT_GT(shown, 0) << "Cam" << i << ": no shirt in the kit's colour where a celebrating figure stands";
        if (!shown) Save("level_victory_cam" + std::to_string(i));
    }
}

TEST_F(LevelScreenshotTest, PersianTextShowsInItsPanel) {
    const std::string text = "جام هفتگی ۱۴۰۳";
    Start(R"([{ "name": "Canvas", "widget": { "kind": "canvas" }, "children": [
                { "name": "Back", "widget": { "kind": "panel", "stretch": true, "color": [0.1, 0.12, 0.14, 1] } },
                { "name": "Panel", "widget": { "kind": "panel", "sprite": "rounded", "rect": [110, 520, 500, 160],
                                              "color": [0.05, 0.08, 0.2, 1] },
                  "children": [ { "name": "Title", "widget": { "kind": "text", "rect": [20, 30, 460, 100], "fontSize": 64,
                                                               "text": ")" + text + R"(", "rightToLeft": true } } ] } ] }])");
    if (!renderer->Ui().Shaper().Ready()) GTEST_SKIP() << "no fonts installed";
    Draw();
    Save("panel_persian");
    const Rgb back{26, 31, 36}, plate{13, 20, 51};
    auto bright = [](Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; };

    // white glyphs on the plate, inside the text's rectangle and nowhere else
    auto touched = [&](Rgb p) { return p.Diff(back) > 30; };
    EXPECT_EQ(Count(0, 0, width, height, touched), Count(108, 518, 612, 682, touched)) << "nothing drawn outside the panel";
    EXPECT_GT(Share(130, 550, 590, 650, [&](Rgb p) { return p.Diff(plate) < 12; }), 0.5f) << "the plate shows around the text";
    EXPECT_EQ(Count(0, 0, width, height, bright), Count(130, 550, 590, 650, bright)) << "glyphs outside the text's rectangle";
    int inkLeft = width, inkRight = -1;
    for (int y = 550; y < 650; y++) {
        for (int x = 130; x < 590; x++) {
            if (!bright(At(x, y))) continue;
            inkLeft = std::min(inkLeft, x);
            inkRight = std::max(inkRight, x);
        }
    }
    EXPECT_GT(Count(130, 550, 590, 650, bright), 1500);
    // the line as the shaper lays it out, centred in the rectangle at the font's size
    const ShapedLine line = renderer->Ui().Shaper().Shape(text, true);
    float inkWidth = static_cast<float>(inkRight - inkLeft + 1);
    EXPECT_NEAR(inkWidth, line.width * 64, 64 * 0.15f);
    EXPECT_NEAR((inkLeft + inkRight) / 2.0f, 360, 64 * 0.15f);
}

TEST_F(LevelScreenshotTest, ASavedShotShowsTheSavesCaption) {
    OpenLevel(0);
    Seconds(0.5f);
    Entity* target = game->world.FindPath("Part1/AimTarget");
    ASSERT_NE(target, nullptr);
    target->FindBehaviour("TargetMove")->SetEnabled(false);
    target->SetPosition({0, 2.9f, 0});  // a low shot straight at the keeper, the wall out of the way
    for (int i = 0; Entity* wall = game->world.FindPath("Part1/Wall" + std::to_string(i)); i++) wall->SetActive(false);
    game->input.QueuePointerDown(0, kPressX, kPressY);
    Seconds(0.04f);
    game->input.QueuePointerUp(0, kPressX, kPressY);
    Entity* caption = game->world.FindPath("CanvasMenu/Captions/MissSave");
    ASSERT_NE(caption, nullptr);
    for (float t = 0; t < 2.5f && !caption->ActiveSelf(); t += kFrame) game->Tick(kFrame);
    ASSERT_TRUE(caption->ActiveSelf()) << "the keeper saved it";
    Seconds(0.2f);
    Draw();
    Save("level_after_save");
    Rect r = WidgetRect("CanvasMenu/Captions/MissSave");
    auto white = [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    EXPECT_GT(Share(int(r.x), int(r.y), int(r.x + r.w), int(r.y + r.h), white), 0.04f) << "the caption's letters";
}
