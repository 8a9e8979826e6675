// The upgrade panel: the lock rule between Force and Cut, prices, bars, purchases; and the
// demonstration pitch that shows the bought levels at once.

#include <cmath>

#include "MenuFixture.h"
#include "menu/AbilityHandler.h"
#include "menu/MenuAbilityManager.h"
#include "menu/MenuBallManager.h"

namespace {
// The trailing slash lets the helpers below join it straight to a relative path such as
// "Force/LvlTxtF".
const char* kPanel = "CanvasMenu/PanelAbility/";
}

// Tests the panel through what the player sees: texts, bars, colors and whether a button can be
// used.
class UpgradeTest : public MenuTest {
protected:
    // The levels are written after OpenMenu, whose Seed sets both to 0, and before the panel is
    // activated, so it comes up with them already in the profile. Each call boots the app again,
    // so a handler or entity reference from an earlier call must not be used after the next one.
    AbilityHandler& Open(int force, int cut, int coin = 1000) {
        OpenMenu(3, coin);
        Prefs().SetInt(keys::ForceLevel, force);
        Prefs().SetInt(keys::CutLevel, cut);
        Entity& panel = E("CanvasMenu/PanelAbility");
        panel.SetActive(true);
        return *panel.Get<AbilityHandler>();
    }
    // The path must name an entity that has a widget, since the pointer is dereferenced without a
    // check.
    Widget& W(const std::string& rel) { return *E(std::string(kPanel) + rel).widget; }
    // Active comes first so that a hidden or missing button gives false before W looks at its
    // widget.
    bool Usable(const std::string& rel) { return Active(std::string(kPanel) + rel) && W(rel).interactable; }
};

// Force may lead Cut by at most two levels and Cut may lead Force by at most one. So 2/0 locks
// Force (2 - 0 is 2) while 2/1 does not, and 2/3 locks Cut while 3/3 leaves both open.
TEST_F(UpgradeTest, TheLockRule) {
    struct Case {
        int force, cut;
        bool forceUsable, cutUsable;
    } cases[] = {
        {0, 0, true, true},   {1, 0, true, true},  {2, 0, false, true}, {2, 1, true, true},
        {2, 3, true, false},  {3, 3, true, true},  {3, 4, true, false}, {5, 3, false, true},
    };
    for (const Case& c : cases) {
        // The handler is fetched anew for each case because Open starts a new run of the app.
        AbilityHandler& h = Open(c.force, c.cut);
        EXPECT_EQ(Usable("Force/UpgradeBtnF"), c.forceUsable) << c.force << "/" << c.cut;
        EXPECT_EQ(Usable("Cut/UpgradeBtnC"), c.cutUsable) << c.force << "/" << c.cut;
        EXPECT_EQ(W("Force/UpgradeBtnF").color, c.forceUsable ? h.unlockedColor : h.lockedColor);
        EXPECT_EQ(W("Cut/UpgradeBtnC").color, c.cutUsable ? h.unlockedColor : h.lockedColor);
    }
}

TEST_F(UpgradeTest, PricesLevelsAndBars) {
    // Stored levels count from 0 and shown levels from 1: Force 2 reads "3/10", fills 0.3 of its
    // bar, previews 0.4 and costs upgradeCoin[2]. Cut 1 gives "2/10", 0.2, 0.3 and upgradeCoin[1].
    AbilityHandler& h = Open(2, 1);
    ASSERT_GE(h.upgradeCoin.size(), 10u);
    EXPECT_EQ(W("Force/UpgradeBtnF/CoinTxtF").text, std::to_string(h.upgradeCoin[2]));
    EXPECT_EQ(W("Cut/UpgradeBtnC/CoinTxtC").text, std::to_string(h.upgradeCoin[1]));
    EXPECT_EQ(W("Force/LvlTxtF").text, "3/10");
    EXPECT_EQ(W("Cut/LvlTxtC").text, "2/10");
    EXPECT_FLOAT_EQ(W("Force/ForceCurrent").fillAmount, 0.3f);
    EXPECT_FLOAT_EQ(W("Force/ForceNext").fillAmount, 0.4f);
    EXPECT_FLOAT_EQ(W("Cut/CutCurrent").fillAmount, 0.2f);
    EXPECT_FLOAT_EQ(W("Cut/CutNext").fillAmount, 0.3f);
    // each step costs more than the one before
    for (size_t i = 1; i + 1 < h.upgradeCoin.size(); i++) EXPECT_GT(h.upgradeCoin[i], h.upgradeCoin[i - 1]);
}

TEST_F(UpgradeTest, TopLevelHidesTheButton) {
    // Force 12 is beyond the top level, so it must be brought down to 9 and saved that way. Cut 8
    // is one below that, which keeps its own button usable.
    Open(12, 8);
    EXPECT_EQ(Prefs().GetInt(keys::ForceLevel), 9);
    EXPECT_FALSE(Active(std::string(kPanel) + "Force/UpgradeBtnF"));
    EXPECT_EQ(W("Force/LvlTxtF").text, "10/10");
    EXPECT_FLOAT_EQ(W("Force/ForceCurrent").fillAmount, 1.0f);
    // At the top the preview bar stops at full and does not go on to 1.1.
    EXPECT_FLOAT_EQ(W("Force/ForceNext").fillAmount, 1.0f);
    EXPECT_TRUE(Usable("Cut/UpgradeBtnC"));
}

TEST_F(UpgradeTest, BuyingWithExactlyThePrice) {
    // The price is known only from the handler, so the panel opens with no coins and the exact
    // amount is stored afterwards.
    AbilityHandler& h = Open(0, 0, 0);
    int price = h.upgradeCoin[0];
    Prefs().SetInt(keys::Coin, price);
    Run("click CanvasMenu/PanelAbility/Force/UpgradeBtnF");
    EXPECT_EQ(Prefs().GetInt(keys::ForceLevel), 1);
    EXPECT_EQ(Prefs().GetInt(keys::Coin), 0);
    EXPECT_EQ(E("CanvasMenu/BtnCoin/coinTxt").widget->text, "0");
    EXPECT_EQ(W("Force/LvlTxtF").text, "2/10");
    // without the coins nothing changes and the coin shop opens
    Run("click CanvasMenu/PanelAbility/Force/UpgradeBtnF");
    // Force 1 beside Cut 0 is still unlocked, so it is the lack of coins and not the lock that
    // stops this second tap.
    EXPECT_EQ(Prefs().GetInt(keys::ForceLevel), 1);
    EXPECT_EQ(Prefs().GetInt(keys::Coin), 0);
    EXPECT_TRUE(Active("CanvasMenu/PanelShopCoin"));
}

TEST_F(UpgradeTest, ALockedButtonIgnoresTaps) {
    Open(2, 0);
    Run("click CanvasMenu/PanelAbility/Force/UpgradeBtnF");
    EXPECT_EQ(Prefs().GetInt(keys::ForceLevel), 2);
    EXPECT_EQ(Prefs().GetInt(keys::Coin), 1000);
    // Force 0 to 2, then Cut up to 3, where Cut locks
    Open(0, 0, 100000);
    // Both taps buy, taking Force from 0 to 2; its lead over Cut is then two, which locks it.
    for (int i = 0; i < 2; i++) Run("click CanvasMenu/PanelAbility/Force/UpgradeBtnF");
    // Only the first three taps buy. At Cut 3 beside Force 2 the button locks, and the last two
    // taps must do nothing.
    for (int i = 0; i < 5; i++) Run("click CanvasMenu/PanelAbility/Cut/UpgradeBtnC");
    EXPECT_EQ(Prefs().GetInt(keys::ForceLevel), 2);
    EXPECT_EQ(Prefs().GetInt(keys::CutLevel), 3);
}

// --- The demonstration -------------------------------------------------------------------

class DemoTest : public MenuTest {
protected:
    MenuAbilityManager& Road() { return *E("AbilityRoad").Get<MenuAbilityManager>(); }
    // Only the profile is written here; the view has to be activated afterwards to show these
    // levels.
    void ShowRoad(int force, int cut) {
        Prefs().SetInt(keys::ForceLevel, force);
        Prefs().SetInt(keys::CutLevel, cut);
    }
    // Opens the view afresh and follows its first cycle: where each ball crossed the goal line
    // (if it did) and the velocities right after the kick.
    struct Flight {
        bool crossed = false;
        Vec3 at;
        Vec3 kick;
    };
    // Both flights must come in fresh, because crossed is only ever set here and a leftover true
    // would keep an old crossing point.
    void Cycle(Flight& now, Flight& dayOne) {
        Entity& road = E("AbilityRoad");
        // Switching off first makes the view start over even when it was already open.
        road.SetActive(false);
        road.SetActive(true);
        Entity& a = E("AbilityRoad/BallNow");
        Entity& b = E("AbilityRoad/BallDayOne");
        Vec3 goal = road.Position();
        bool rested = false, kicked = false;
        // the first cycle kicks 1.6 s after the view opens; the next starts at 5 s
        for (int f = 0; f < 60 * 4.6; f++) {
            runner->Frames(1);
            // The ball has to be seen lying at its start before a kick counts, so speed left from
            // an earlier cycle is not taken for one.
            rested = rested || ((a.Position() - Road().BallNowPos).Length() < 0.01f && a.Velocity().Length() < 0.1f);
            if (rested && !kicked && a.Velocity().Length() > 1) {
                kicked = true;
                now.kick = a.Velocity();
                // Only the first ball is watched for the kick; the second one's velocity is read
                // in the same frame, which relies on both being kicked together.
                dayOne.kick = b.Velocity();
            }
            for (auto [ball, fl] : {std::pair{&a, &now}, std::pair{&b, &dayOne}}) {
                if (!fl->crossed && ball->Position().z >= goal.z + 0.5f) {
                    fl->crossed = true;
                    // The crossing point is kept relative to the road's position, as InGoal
                    // expects.
                    fl->at = ball->Position() - goal;
                }
            }
        }
    }
    // Keeps half a unit clear of each limit: x must lie within 8.3 to either side and y below
    // 5.36.
    static bool InGoal(const Vec3& at) { return std::fabs(at.x) < 8.8f - 0.5f && at.y < 5.86f - 0.5f; }
};

TEST_F(DemoTest, EveryCutLevelsAimEndsInTheGoal) {
    OpenMenu(3);
    // The inner range follows the lock rule: Cut 4 is tried with Force 3 to 6, Cut 0 with 0 to 2
    // and Cut 9 with 8 and 9.
    for (int cut = 0; cut <= 9; cut++) {
        // every Force level the lock rule allows beside this Cut level
        for (int force = std::max(0, cut - 1); force <= std::min(9, cut + 2); force++) {
            ShowRoad(force, cut);
            Flight now, dayOne;
            Cycle(now, dayOne);
            EXPECT_TRUE(now.crossed && InGoal(now.at)) << "force " << force << " cut " << cut << ": x " << now.at.x << " y " << now.at.y;
            EXPECT_TRUE(dayOne.crossed && InGoal(dayOne.at)) << "day one: x " << dayOne.at.x << " y " << dayOne.at.y;
        }
    }
}

TEST_F(DemoTest, AtTheFirstLevelsBothBallsGetTheSameKick) {
    OpenMenu(3);
    ShowRoad(0, 0);
    Flight now, dayOne;
    Cycle(now, dayOne);
    Vec3 a = now.kick, b = dayOne.kick;
    // The horizontal part is compared by length alone, so the two balls may be aimed differently.
    EXPECT_NEAR(std::hypot(a.x, a.z), std::hypot(b.x, b.z), 0.05f);
    EXPECT_NEAR(a.y, b.y, 0.05f);
    EXPECT_FLOAT_EQ(Road().cutValue, 0);  // long decayed by the end of the cycle
}

TEST_F(DemoTest, AnUpgradeShowsInTheNextCycle) {
    OpenMenu(3, 100000);
    ShowRoad(0, 0);
    Flight before, d1;
    Cycle(before, d1);
    Entity& panel = E("CanvasMenu/PanelAbility");
    panel.SetActive(true);
    // Two steps are all the lock allows beside Cut 0; a third call would leave Force at 2.
    for (int i = 0; i < 2; i++) panel.Get<AbilityHandler>()->BtnUpGradeForce();
    Flight after, d2;
    Cycle(after, d2);
    EXPECT_EQ(Road().forceLevel, 2);
    EXPECT_GT(std::hypot(after.kick.x, after.kick.z), std::hypot(before.kick.x, before.kick.z) + 1);
    // The day-one ball is the yardstick, so the purchase must not change its kick.
    EXPECT_NEAR(std::hypot(d2.kick.x, d2.kick.z), std::hypot(d1.kick.x, d1.kick.z), 0.05f);
}

TEST_F(DemoTest, TheCutValueDecaysAndBends) {
    OpenMenu(3);
    ShowRoad(4, 4);
    E("AbilityRoad").SetActive(true);
    MenuAbilityManager& road = Road();
    Run("seconds 1.65");  // the kick came at 1.6 s
    float c = road.cuts[4];
    ASSERT_GT(road.cutValue, 0.1f);
    EXPECT_LE(road.cutValue, c);
    Run("seconds 0.5");
    // By now 0.55 s have passed since the kick, and the value falls by 2 a second, so about 1.1 is
    // gone.
    EXPECT_NEAR(road.cutValue, c - 2 * 0.55f, 0.1f);
    EXPECT_LT(E("AbilityRoad/BallNow").Velocity().x, -0.3f);  // bent toward -x
    // both balls leave a trail, and the next cycle clears the old one
    EXPECT_EQ(E("AbilityRoad/BallNow").ChildCount(), 1);
    EXPECT_EQ(E("AbilityRoad/BallDayOne").ChildCount(), 1);
    // This reaches 5.15 s, just past the start of the second cycle at 5 s.
    Run("seconds 3");
    EXPECT_EQ(E("AbilityRoad/BallNow").ChildCount(), 0);
    // a small value drops to nothing at the next frame
    road.cutValue = 0.08f;
    // One frame of ordinary decay would take only about 0.03 from 0.08, so an exact 0 shows the
    // cutoff at work.
    Run("frames 1");
    EXPECT_EQ(road.cutValue, 0);
}

TEST_F(DemoTest, TheFirstCycleStartsASecondAfterTheViewOpens) {
    OpenMenu(3);
    ShowRoad(0, 0);
    E("AbilityRoad").SetActive(true);
    Entity& a = E("AbilityRoad/BallNow");
    Vec3 rest = a.Position();
    Run("seconds 1.5");
    EXPECT_NEAR((a.Position() - rest).Length(), 0, 0.05f);
    // The two checks, at 1.5 s and 1.8 s, stand on either side of the kick at 1.6 s.
    Run("seconds 0.3");
    EXPECT_GT(a.Velocity().Length(), 5);
}

TEST(MenuBall, AWeakDrawBecomesTheFullKick) {
    const float f = 100;
    EXPECT_FLOAT_EQ(MenuBallManager::KickOf(0.1f * f, f), f);
    // A weak backward draw also becomes the full forward kick, so -20 gives 100, while -50 is
    // strong enough to keep its sign and size.
    EXPECT_FLOAT_EQ(MenuBallManager::KickOf(-0.2f * f, f), f);
    EXPECT_FLOAT_EQ(MenuBallManager::KickOf(-0.5f * f, f), -0.5f * f);
    EXPECT_FLOAT_EQ(MenuBallManager::KickOf(0.9f * f, f), 0.9f * f);
}

TEST_F(DemoTest, TheToyBallJumpsWhenTapped) {
    OpenMenu(0);
    Entity& ball = E("Home/ToyBall");
    // The ball gets a second to settle, so that its resting place is a fair start for measuring
    // the jump.
    Run("seconds 1");
    Vec3 rest = ball.Position();
    Run("press_on Home/ToyBall");
    Run("frames 1");
    Run("release_on Home/ToyBall");
    Run("frames 10");
    EXPECT_GT((ball.Position() - rest).Length(), 0.2f);
}
