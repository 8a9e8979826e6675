// The UI shell's panels drawn over a level in play, on the build's content: the heart shop, the
// continue offer, a final panel, and a run's pause and record panels. Each is drawn twice, with
// the level's aim arrow and captions showing and with them gone: the panel's card must come out
// the same, so nothing of the level draws on top of it or shows through it.

#include "DesktopFixture.h"
#include "platform/ProfileStore.h"
#include "profile/ProfileKeys.h"
#include "startup/GameBehaviours.h"
#include "tools/Bot.h"
#include "ui/UiHandler.h"

namespace {
const Rgb kCard{23, 36, 61};  // the cards' colour
}  // namespace

class PanelScreenshotTest : public DesktopTest {
protected:
    void Open(const std::string& scene) {
        ProfileStore& prefs = BootOnBuildContent();
        prefs.SetInt(keys::Coin, 40);
        prefs.SetInt(keys::Part, 0);
        prefs.SetInt(keys::TourGoal, 3);
        prefs.SetFloat(keys::Timer, 75);
        prefs.SetFloat(keys::BestScore, 5);
        prefs.SetFloat(keys::BestTimer, 90);
        game->PinNextLoadSeed(1);  // the same draws each run: a run's part that starts armed
        std::string error;
        ASSERT_TRUE(game->scenes.LoadNow(scene, error)) << error;
        // Past the tap blocker, with the ball armed: the aim arrow shows.
        for (int i = 0; i < 60; i++) game->Tick(kFrame);
        ASSERT_NE(Arrow(), nullptr);
        ASSERT_TRUE(Arrow()->ActiveInHierarchy()) << "the aim arrow shows before the panel opens";
    }
    UiHandler& Ui() { return *UiHandler::instace; }
    Entity* Arrow() {
        for (Entity* root : game->world.Roots()) {
            if (Entity* a = root->FindBelow("ArrowRig/Arrow"); a && root->ActiveInHierarchy()) return a;
        }
        return nullptr;
    }
    // The level's prompts on top of play: the aim arrow and two captions over the middle of the screen.
    void Prompts(bool on) {
        Arrow()->SetActive(on);
        for (const char* c : {"CanvasMenu/Captions/CompGoal0", "CanvasMenu/Captions/Shoot0", "CanvasMenu/Captions/Pos0"}) {
            if (Entity* e = game->world.FindPath(c)) e->SetActive(on);
        }
    }
    Rect Card(const EntityRef& panel) {
        Entity* card = game->world.Get(panel)->FindChild("Card");
        EXPECT_NE(card, nullptr);
        if (!card) return {};
        float kx = static_cast<float>(width) / game->display.screenWidth, ky = static_cast<float>(height) / game->display.screenHeight;
        const Rect& r = card->widget->rect;
        return {r.x * kx, r.y * ky, r.w * kx, r.h * ky};
    }
    // Draws the panel with the prompts on, saves it, draws it with them off, and compares the card.
    void Check(const EntityRef& panel, const std::string& name) {
        ASSERT_TRUE(Ui().Showing(panel)) << name;
        Prompts(true);
        game->ui.Layout(game->world, game->display.screenWidth, game->display.screenHeight);
        Draw();
        Save(name);
        std::vector<uint8_t> with = pixels;
        Rect r = Card(panel);
        ASSERT_GT(r.w, 100) << name;
        int cardPixels = 0, changed = 0, total = 0;
        Prompts(false);
        Draw();
        for (int y = static_cast<int>(r.y) + 2; y < static_cast<int>(r.y + r.h) - 2; y++) {
            for (int x = static_cast<int>(r.x) + 2; x < static_cast<int>(r.x + r.w) - 2; x++) {
                total++;
                Rgb now = At(x, y);
                const uint8_t* p = &with[static_cast<size_t>((y * width + x) * 4)];
                if (now.Diff({p[0], p[1], p[2]}) > 6) changed++;
                if (now.Diff(kCard) < 12) cardPixels++;
            }
        }
        EXPECT_GT(cardPixels, total / 3) << name << ": the card is drawn";
        EXPECT_EQ(changed, 0) << name << ": nothing of the level draws over the card";
        Prompts(true);
    }
};

TEST_F(PanelScreenshotTest, LevelPanelsDrawAboveTheArrowAndCaptions) {
    Open(Bot::LevelScene(2));
    UiHandler& ui = Ui();
    ui.OpenHeartShop();
    Check(ui.PanelShopHeart, "panel_heart_shop");
    ui.CloseHeartShop();
    EXPECT_FALSE(ui.Showing(ui.PanelShopHeart));

    ui.OpenContinue();
    game->Tick(kFrame);
    Check(ui.PanelContinue, "panel_continue");
    ui.Backbtn();

    ui.train = false;
    ui.FinalPanelSetTxts();
    ui.Show(ui.PanelFinalLevelComp, true);
    Check(ui.PanelFinalLevelComp, "panel_final_comp");
}

TEST_F(PanelScreenshotTest, RunPanelsDrawAboveTheArrowAndCaptions) {
    Open("Tournament");
    UiHandler& ui = Ui();
    game->input.QueueKeyDown(Key::Escape);
    game->Tick(kFrame);
    game->input.QueueKeyUp(Key::Escape);
    game->Tick(kFrame);
    Check(ui.PanelGoHome, "panel_pause");
    EXPECT_EQ(ui.Text(ui.TourPusTextScore), "03");
    ui.BtnGoHomeCancel();

    ui.OpenPanelsessionrecord();
    Check(ui.Panelsessionrecord, "panel_run_record");
    EXPECT_EQ(ui.Text(ui.TourTextScore), "03");
    EXPECT_EQ(ui.Text(ui.TourBestTextScore), "5");
    EXPECT_EQ(ui.Text(ui.TourBestTextTimer), "1:30");
}
