// The menu as the renderer draws it: the main panel, the level map of a fresh player and of
// one at level 20, the upgrade view with both demonstration balls in flight, and the kit view.
// Each frame is saved below screenshots/ for a look by eye.

#include <cmath>

#include "DesktopFixture.h"
#include "menu/MainMenuHandler.h"
#include "platform/ProfileStore.h"
#include "platform/Projection.h"
#include "profile/ProfileKeys.h"
#include "startup/GameBehaviours.h"
#include "ui/UiHandler.h"

class MenuScreenshotTest : public DesktopTest {
protected:
    void OpenMenu(int level) {
        ProfileStore& prefs = BootOnBuildContent();
        prefs.SetInt(keys::Coin, 250);
        prefs.SetInt(keys::Level, level);
        prefs.SetInt(keys::ForceLevel, 3);
        prefs.SetInt(keys::CutLevel, 3);
        std::string error;
        ASSERT_TRUE(game->scenes.LoadNow("Menu", error)) << error;
        Seconds(0.5f);
    }
    void Seconds(float s) {
        for (float t = 0; t < s; t += kFrame) game->Tick(kFrame);
    }
    Entity& E(const std::string& path) { return *game->world.FindPath(path); }
    UiHandler& Ui() { return *UiHandler::instace; }
    // The shell's own way into a view, or the same steps by hand where it has none yet.
    void Go(const char* method, const char* panel, const char* stage) {
        if (Ui().CallMethod(method)) return;
        E("CanvasMenu/MainPanel").SetActive(false);
        E("CanvasMenu/BtnAbility").SetActive(false);
        E("CanvasMenu/BtnCloth").SetActive(false);
        E("CanvasMenu/BtnBackHomeInHome").SetActive(true);
        E(panel).SetActive(true);
        E(stage).SetActive(true);
    }
    void OpenMap() {
        if (!Ui().CallMethod("PlayBtn")) {
            E("CanvasMenu/MainPanel").SetActive(false);
            Entity& cam = *game->MainCamera();
            cam.SetPosition({cam.Position().x, cam.Position().y, E("CamHelper").Position().z - 3.6f});
        }
        Seconds(2);
    }
    // As a window does, frame after frame: a text size the renderer has not met yet may miss
    // its glyphs for one frame while the glyph atlas makes room.
    void DrawSettled() {
        renderer->Draw(*game);
        Draw();
    }
    Vec2 Screen(const Vec3& p) {
        Vec2 s{-1000, -1000};
        EXPECT_TRUE(WorldToScreen(*game->RenderCamera(), p, width, height, s));
        return s;
    }
    float Around(Vec2 c, int half, const std::function<bool(Rgb)>& test) const {
        int hit = 0, n = 0;
        for (int y = int(c.y) - half; y <= int(c.y) + half; y++) {
            for (int x = int(c.x) - half; x <= int(c.x) + half; x++) {
                hit += test(At(x, y));
                n++;
            }
        }
        return float(hit) / n;
    }
    Color MaterialColor(const char* name) { return game->content.Materials()[game->content.MaterialIndex(name)].color; }
    // A point on the rim of a button's disc, clear of its number.
    Vec2 DiscEdge(int level) {
        Vec3 p = E("Btn" + std::to_string(level)).Position();
        return Screen({p.x + 0.36f, 0.22f, p.z});
    }
};

TEST_F(MenuScreenshotTest, TheMainPanel) {
    OpenMenu(3);
    DrawSettled();
    Save("menu_main");
    Rect play = E("CanvasMenu/MainPanel/BtnPlay").widget->rect;
    Vec2 c{play.x + play.w * 0.15f, play.y + play.h * 0.5f};
    EXPECT_GT(Around(c, 3, [](Rgb p) { return p.Green(); }), 0.9f);
    Vec2 ball = Screen(E("Home/ToyBall").Position());
    EXPECT_GT(Around(ball, 2, [](Rgb p) { return p.BallColoured(); }), 0.7f);
}

TEST_F(MenuScreenshotTest, TheMapOfAFreshPlayer) {
    OpenMenu(0);
    OpenMap();
    DrawSettled();
    Save("menu_map_level0");
    EXPECT_GT(Around(DiscEdge(1), 2, [&](Rgb p) { return LooksLike(p, MaterialColor("BtnBand1")); }), 0.7f);
    EXPECT_GT(Around(DiscEdge(2), 2, [&](Rgb p) { return LooksLike(p, MaterialColor("BtnDisable")); }), 0.7f);
    // the number of level 1 stands on its button
    Rect label = E("Btn1/Canvas/Button").widget->rect;
    Vec2 disc = Screen(E("Btn1").Position());
    EXPECT_TRUE(label.Contains(disc.x, disc.y));
}

TEST_F(MenuScreenshotTest, TheMapAtLevelTwenty) {
    OpenMenu(20);
    OpenMap();
    DrawSettled();
    Save("menu_map_level20");
    EXPECT_GT(Around(DiscEdge(21), 2, [&](Rgb p) { return LooksLike(p, MaterialColor("BtnBand4")); }), 0.5f);
    EXPECT_GT(Around(DiscEdge(20), 2, [&](Rgb p) { return LooksLike(p, MaterialColor("BtnBand3")); }), 0.7f);
    EXPECT_GT(Around(DiscEdge(23), 2, [&](Rgb p) { return LooksLike(p, MaterialColor("BtnDisable")); }), 0.7f);
}

TEST_F(MenuScreenshotTest, TheUpgradeViewWithBothBallsInFlight) {
    OpenMenu(3);
    Go("BtnAbilityGo", "CanvasMenu/PanelAbility", "AbilityRoad");
    Seconds(1.6f + 0.45f);  // the first kick comes 1.6 s after the view opens
    DrawSettled();
    Save("menu_upgrade");
    for (const char* name : {"AbilityRoad/BallNow", "AbilityRoad/BallDayOne"}) {
        Entity& ball = E(name);
        EXPECT_GT(ball.Position().y, 1.0f) << name;
        Vec2 s = Screen(ball.Position());
        EXPECT_GT(s.y, 0);
        EXPECT_LT(s.y, E("CanvasMenu/PanelAbility").widget->rect.y) << name << " hidden by the panel";
        EXPECT_GT(Around(s, 1, [](Rgb p) { return p.BallColoured(); }), 0.6f) << name;
    }
}

TEST_F(MenuScreenshotTest, TheKitView) {
    OpenMenu(3);
    Go("BtnClothKit", "CanvasMenu/PanelClothKit", "CustomizePlayer");
    Seconds(0.3f);
    DrawSettled();
    Save("menu_kit");
    Vec2 torso = Screen(E("CustomizePlayer/Player/Torso").Position());
    EXPECT_GT(Around(torso, 3, [&](Rgb p) { return LooksLike(p, MaterialColor("PlayerShirt")); }), 0.7f);
    EXPECT_LT(torso.y, E("CanvasMenu/PanelClothKit").widget->rect.y);
}
