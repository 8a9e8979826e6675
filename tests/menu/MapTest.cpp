// The level map: which buttons are reached and in which band colour, the current level's
// marker and camera point, the 41st button, the chests, starting a level, and the rebuild
// after an account recovery.

#include <cmath>

#include "MenuFixture.h"
#include "menu/ChestHandler.h"
#include "menu/MenuBtnHandler.h"

namespace {

std::string Btn(int level) { return "Btn" + std::to_string(level); }
std::string BtnWidget(int level) { return Btn(level) + "/Canvas/Button"; }

}  // namespace

class MapTest : public MenuTest {
protected:
    // A tap needs both flags, so a button with only one of them set counts as not tappable.
    bool Tappable(int level) {
        const Widget& w = *E(BtnWidget(level)).widget;
        return w.interactable && w.raycastTarget;
    }
    // The marker effects standing in the scene.
    std::vector<Entity*> Markers() {
        // Finds markers by their look, a root with a Glow child that uses the fx_marker mesh.
        // Roots already being destroyed are left out, so a marker that has just been replaced is
        // not counted along with its successor.
        std::vector<Entity*> out;
        for (Entity* r : G().world.Roots()) {
            Entity* glow = r->FindChild("Glow");
            if (glow && glow->mesh && glow->mesh->mesh == "fx_marker" && !r->IsDying()) out.push_back(r);
        }
        return out;
    }
    // Compares x and z only, because the things compared stand at different heights: the marker
    // floats at y 0.6, which is checked separately.
    bool Near(const Vec3& a, const Vec3& b) { return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f; }
};

TEST_F(MapTest, FreshPlayerHasLevelOneReachedAndMarked) {
    // The argument is the number of levels won, and the level reached is one more: 0 won makes
    // level 1 the current one.
    OpenMenu(0);
    EXPECT_EQ(MaterialOf(Btn(1)), "BtnBand1");
    EXPECT_TRUE(Tappable(1));
    for (int n = 2; n <= 40; n++) {
        EXPECT_EQ(MaterialOf(Btn(n)), "BtnDisable") << n;
        EXPECT_FALSE(Tappable(n)) << n;
    }
    EXPECT_FALSE(Active(Btn(41)));
    std::vector<Entity*> markers = Markers();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_TRUE(Near(markers[0]->Position(), E(Btn(1)).Position()));
    EXPECT_FLOAT_EQ(markers[0]->Position().y, 0.6f);
    EXPECT_TRUE(Near(E("CamHelper").Position(), E(Btn(1)).Position()));
    EXPECT_EQ(E(Btn(1) + "/Canvas/Button/Label").widget->text, "1");
    EXPECT_EQ(E(Btn(27) + "/Canvas/Button/Label").widget->text, "27");
    for (int k = 1; k <= 4; k++) {
        std::string c = "Chest" + std::to_string(k);
        EXPECT_TRUE(Active(c + "/Closed"));
        EXPECT_FALSE(Active(c + "/OpenCoin"));
        EXPECT_FALSE(E(c + "/Tap").ColliderEnabled());
    }
    // building the map hands the level flow a clean start
    EXPECT_EQ(Prefs().GetInt(keys::Part), 0);
    EXPECT_EQ(Prefs().GetInt(keys::OldLvl), 0);
}

TEST_F(MapTest, ReachedButtonsTakeTheirBandsColour) {
    // With 40 levels won, all 41 buttons are reached, so each one shows its band colour.
    OpenMenu(40);
    // levels 27-32 repeat the colour of 1-6, 33-36 that of 7-13, and 37 on that of 14-20
    struct Band {
        int first, last;
        const char* material;
    } bands[] = {{1, 6, "BtnBand1"},   {7, 13, "BtnBand2"},  {14, 20, "BtnBand3"}, {21, 26, "BtnBand4"},
                 {27, 32, "BtnBand1"}, {33, 36, "BtnBand2"}, {37, 41, "BtnBand3"}};
    for (const Band& b : bands) {
        for (int n = b.first; n <= b.last; n++) {
            EXPECT_EQ(MaterialOf(Btn(n)), b.material) << "level " << n;
            // Colour and tappability have different rules. A reached button gets its band colour
            // even when the content has no such level, but then it cannot be tapped.
            EXPECT_EQ(Tappable(n), Menu().LevelExists(n)) << n;
        }
    }
}

TEST_F(MapTest, TheLastButtonsAndTheMarker) {
    // Steps through the end of the map: with 38 won, button 41 is hidden and the marker is on 39;
    // with 39 won, button 41 shows but is locked and the marker is on 40.
    OpenMenu(38);
    EXPECT_FALSE(Active(Btn(41)));
    ASSERT_EQ(Markers().size(), 1u);
    EXPECT_TRUE(Near(Markers()[0]->Position(), E(Btn(39)).Position()));

    // Writing the key alone does not change the map; the menu has to be loaded again to build it
    // from the new value.
    Prefs().SetInt(keys::Level, 39);
    LoadMenu();
    EXPECT_TRUE(Active(Btn(41)));
    EXPECT_FALSE(Tappable(41));
    ASSERT_EQ(Markers().size(), 1u);
    EXPECT_TRUE(Near(Markers()[0]->Position(), E(Btn(40)).Position()));

    Prefs().SetInt(keys::Level, 40);
    LoadMenu();
    EXPECT_TRUE(Active(Btn(41)));
    EXPECT_EQ(MaterialOf(Btn(41)), "BtnBand3");
    EXPECT_EQ(Tappable(41), Menu().LevelExists(41));
    // With 40 won there is no marker at all, yet the camera point still moves on to button 41.
    EXPECT_TRUE(Markers().empty());
    EXPECT_TRUE(Near(E("CamHelper").Position(), E(Btn(41)).Position()));
}

TEST_F(MapTest, ChestsOpenAtTheirLevels) {
    // The number of won levels that opens each chest. Both sides of the limit are tried: chest 2
    // stays closed at 11 and is open at 12.
    const int thresholds[] = {5, 12, 19, 25};
    for (int k = 1; k <= 4; k++) {
        std::string c = "Chest" + std::to_string(k);
        OpenMenu(thresholds[k - 1] - 1);
        EXPECT_TRUE(Active(c + "/Closed")) << c;
        EXPECT_FALSE(E(c + "/Tap").ColliderEnabled()) << c;
        Prefs().SetInt(keys::Level, thresholds[k - 1]);
        LoadMenu();
        EXPECT_FALSE(Active(c + "/Closed")) << c;
        EXPECT_TRUE(Active(c + "/OpenCoin")) << c;
        EXPECT_FALSE(Active(c + "/OpenEmpty")) << c;
        EXPECT_TRUE(E(c + "/Tap").ColliderEnabled()) << c;
    }
}

TEST_F(MapTest, AChestPaysThirtyCoinsOnce) {
    OpenMenu(12, 100);
    // Marks the player as having rated, so that the rating panel checked further down has no
    // reason to open.
    Prefs().SetInt(keys::Rate, 1);
    LookAtMap(E("Chest2").Position().z);
    // Press and release are separated by a frame so that the game sees them as two events, as with
    // a real tap.
    Run("press_on Chest2/Tap");
    Run("frames 1");
    Run("release_on Chest2/Tap");
    Run("frames 1");
    // 100 coins plus the chest's 30. Chest 1 is open at this level too, but it is not tapped and
    // adds nothing.
    EXPECT_EQ(Prefs().GetInt(keys::Coin), 130);
    EXPECT_EQ(Prefs().GetInt(keys::Chest2), 1);
    EXPECT_EQ(E("CanvasMenu/BtnCoin/coinTxt").widget->text, "130");
    EXPECT_FALSE(Active("Chest2/OpenCoin"));
    EXPECT_TRUE(Active("Chest2/OpenEmpty"));
    // a second tap before the map is built again pays nothing
    E("Chest2/Tap").Get<ChestHandler>()->OnTap();
    // The repeat is tried in two ways, by calling the handler directly above and by a real tap
    // here, so neither path may pay again.
    Run("press_on Chest2/Tap");
    Run("frames 1");
    Run("release_on Chest2/Tap");
    // Long enough for the rating panel to have appeared, since its delay ends within 1.1 s.
    Run("seconds 1.5");
    EXPECT_EQ(Prefs().GetInt(keys::Coin), 130);
    EXPECT_FALSE(Active("CanvasMenu/RatingPanel"));  // rated already
    // and once built again the chest is empty and dead
    LoadMenu();
    EXPECT_TRUE(Active("Chest2/OpenEmpty"));
    EXPECT_FALSE(E("Chest2/Tap").ColliderEnabled());
    EXPECT_EQ(Prefs().GetInt(keys::Coin), 130);
}

TEST_F(MapTest, AChestAsksForARatingOnceUnrated) {
    OpenMenu(5, 100);
    LookAtMap(E("Chest1").Position().z);
    E("Chest1/Tap").Get<ChestHandler>()->OnTap();
    // Brackets the delay: the panel is still hidden after 0.9 s and open after 1.1 s.
    Run("seconds 0.9");
    EXPECT_FALSE(Active("CanvasMenu/RatingPanel"));
    Run("seconds 0.2");
    EXPECT_TRUE(Active("CanvasMenu/RatingPanel"));
}

TEST_F(MapTest, ATapOnTheMapBesideAChestOpensNothing) {
    OpenMenu(5, 100);
    LookAtMap(E("Chest1").Position().z);
    // The chest is open and in view, so a tap that opened it without hitting its collider would
    // show up as 130 coins.
    Run("press 40 640");
    Run("frames 1");
    Run("release 40 640");
    Run("frames 1");
    EXPECT_EQ(Prefs().GetInt(keys::Coin), 100);
    EXPECT_EQ(Prefs().GetInt(keys::Chest1), 0);
}

TEST_F(MapTest, StartingALevel) {
    // a replay of a won level is marked so that its end pays nothing
    OpenMenu(5);
    // With 5 levels won, level 3 is a replay and sets the mark to 1, while level 6 is the next new
    // one and leaves it at 0. The mark is read before any frame runs, while the menu is still
    // loaded.
    Menu().LoadGame(3);
    EXPECT_EQ(Prefs().GetInt(keys::OldLvl), 1);
    OpenMenu(5);
    Menu().LoadGame(6);
    EXPECT_EQ(Prefs().GetInt(keys::OldLvl), 0);
    Run("frames 2");
    EXPECT_EQ(G().scenes.ActiveName(), "06");
}

TEST_F(MapTest, LevelButtonsStartReachedLevelsOnly) {
    OpenMenu(2);
    LookAtMap(E(Btn(3)).Position().z);
    // The locked button goes first because a successful start leaves the menu, and its buttons
    // with it.
    Run("click " + BtnWidget(4));  // locked
    Run("frames 2");
    EXPECT_EQ(G().scenes.ActiveName(), "Menu");
    Run("click " + BtnWidget(3));
    Run("frames 2");
    EXPECT_EQ(G().scenes.ActiveName(), "03");
}

TEST_F(MapTest, AButtonPastTheLastLevelStartsNothing) {
    OpenMenu(40);
    // Finds the last level of the unbroken run from 1, so the test follows the content instead of
    // a fixed count.
    int last = 1;
    while (Menu().LevelExists(last + 1)) last++;
    ASSERT_GE(last, 12);
    if (last >= 41) GTEST_SKIP() << "every button has its level";
    // With 40 levels won every button is reached, so progress cannot be what stops this start;
    // only the absent level can.
    Menu().LoadGame(last + 1);
    Run("frames 2");
    EXPECT_EQ(G().scenes.ActiveName(), "Menu");
    EXPECT_FALSE(Tappable(last + 1));
    EXPECT_TRUE(Tappable(last));
}

TEST_F(MapTest, NoHeartNoLevel) {
    // The third argument is the hearts. Level 2 would be a replay here, yet OldLvl stays 0 below:
    // the start is refused before the mark is written.
    OpenMenu(3, 100, 0);
    Menu().LoadGame(2);
    Run("frames 2");
    EXPECT_EQ(G().scenes.ActiveName(), "Menu");
    EXPECT_EQ(Prefs().GetInt(keys::OldLvl), 0);
    EXPECT_TRUE(Active("CanvasMenu/PanelShopHeart"));
}

TEST_F(MapTest, AccountRecoveryRebuildsTheMapWithoutPayingChests) {
    OpenMenu(3, 100);
    Prefs().SetInt(keys::Level, 20);
    // The new progress is written first, then the chests are settled, then the map is redrawn. The
    // scene is not loaded again, so the old buttons and marker are still standing and have to be
    // updated in place.
    Menu().AfterRecover();
    Menu().SetMenu();
    Run("frames 1");
    // 20 won levels pass the limits 5, 12 and 19 but not 25. Chests 1 to 3 are therefore marked as
    // taken and chest 4 stays closed; paying them would have left 190 coins instead of 100.
    for (int k = 1; k <= 3; k++) {
        std::string c = "Chest" + std::to_string(k);
        EXPECT_TRUE(Active(c + "/OpenEmpty")) << c;
        EXPECT_FALSE(Active(c + "/OpenCoin")) << c;
        EXPECT_FALSE(E(c + "/Tap").ColliderEnabled()) << c;
        EXPECT_EQ(Prefs().GetInt(keys::ChestKey(k)), 1);
    }
    EXPECT_TRUE(Active("Chest4/Closed"));
    EXPECT_EQ(Prefs().GetInt(keys::Chest4), 0);
    EXPECT_EQ(Prefs().GetInt(keys::Coin), 100);
    // Runs from 4, the current level before the recovery, to 21, the current one after it.
    for (int n = 4; n <= 21; n++) {
        EXPECT_NE(MaterialOf(Btn(n)), "BtnDisable") << n;
        EXPECT_EQ(Tappable(n), Menu().LevelExists(n)) << n;
    }
    EXPECT_EQ(MaterialOf(Btn(22)), "BtnDisable");
    EXPECT_FALSE(Tappable(22));
    // the marker moved rather than doubled
    ASSERT_EQ(Markers().size(), 1u);
    EXPECT_TRUE(Near(Markers()[0]->Position(), E(Btn(21)).Position()));
}

TEST(MenuBtnLabel, DigitGrouping) {
    // Commas split the digits into groups of three from the right, so numbers below 1,000 get
    // none.
    EXPECT_EQ(MenuBtnHandler::FormatN0(7), "7");
    EXPECT_EQ(MenuBtnHandler::FormatN0(41), "41");
    EXPECT_EQ(MenuBtnHandler::FormatN0(1234), "1,234");
    EXPECT_EQ(MenuBtnHandler::FormatN0(1234567), "1,234,567");
}

// What a player sees of the menu's own widgets lies on the screen, clear of the ad banner strip
// along the bottom, in the home view and over the map, with the banner up or not.
TEST_F(MapTest, TheHomeAndMapViewsFitOnTheScreenAboveTheBanner) {
    OpenMenu(3);
    Entity& canvas = E("CanvasMenu");
    // Walks up the parents to see whether a widget belongs to the menu canvas. The canvas itself
    // also passes, which is why the check skips it by name.
    auto under = [&](Entity* e) {
        for (; e; e = e->Parent()) {
            if (e == &canvas) return true;
        }
        return false;
    };
    auto check = [&](const char* view) {
        const int w = G().display.screenWidth, h = G().display.screenHeight;
        // The lowest allowed edge is the top of the banner strip while the banner shows, and the
        // screen's bottom edge otherwise.
        float bottom = G().ads.screen.bannerShowing ? AdScreen::BannerStrip(w, h).y : h;
        int seen = 0;
        for (Entity* e : G().ui.DrawOrder()) {
            if (e == &canvas || !e->ActiveInHierarchy() || !under(e)) continue;
            const Rect& r = e->widget->rect;
            seen++;
            // Half a pixel of slack on each side keeps rounding in the layout from failing the
            // check.
            EXPECT_GE(r.x, -0.5f) << view << ": " << e->name;
            EXPECT_GE(r.y, -0.5f) << view << ": " << e->name;
            EXPECT_LE(r.x + r.w, w + 0.5f) << view << ": " << e->name;
            EXPECT_LE(r.y + r.h, bottom + 0.5f) << view << ": " << e->name;
        }
        // Without this the check would pass on a view in which no widget was found.
        EXPECT_GT(seen, 10) << view;
    };
    for (bool banner : {false, true}) {
        G().ads.screen.bannerShowing = banner;
        // Lets the layout run with the new banner state before the rectangles are read.
        runner->Frames(2);
        check(banner ? "home, banner" : "home");
    }
    Run("click CanvasMenu/MainPanel/BtnPlay");
    runner->Frames(2);
    ASSERT_TRUE(Active("CanvasMenu/ReturnHome/Home"));
    // The banner is still up from the loop's last pass, so the map is checked with it first.
    check("map, banner");
    G().ads.screen.bannerShowing = false;
    runner->Frames(2);
    check("map");
}

// The upgrade and kit views draw through their own cameras: the map's level numbers, pinned
// through the menu camera, must not show over them.
TEST_F(MapTest, LevelNumbersHideWhileAnotherViewIsDrawn) {
    OpenMenu(5);
    Run("click CanvasMenu/MainPanel/BtnPlay");
    Run("seconds 3");
    auto shown = [&] {
        // A number counts as shown only if its button is active and not placed far off to the
        // left, so hiding by either means is accepted.
        int n = 0;
        for (int level = 1; level <= 41; level++) {
            n += Active(BtnWidget(level)) && E(BtnWidget(level)).widget->rect.x > -1000;
        }
        return n;
    };
    EXPECT_GT(shown(), 3);
    for (const char* view : {"CanvasMenu/BtnAbility", "CanvasMenu/BtnCloth"}) {
        Run(std::string("click ") + view);
        Run("frames 2");
        EXPECT_EQ(shown(), 0) << view;
        // The back key has to close this view before the next one is opened from the map; the wait
        // lets the map's camera return before counting.
        Run("key Escape");
        Run("seconds 1.5");
        EXPECT_GT(shown(), 3) << view << ": back on the map";
    }
}
