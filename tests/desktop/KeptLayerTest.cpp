// The kept layer of unchanged scenery: every frame drawn over it is the frame drawn with every part
// every frame, whatever changes (the figures and the aim in play, the camera, a part's colour, a
// part shown or hidden, the frame's size), and frames in which the scenery stands still draw it
// once, not every frame. The same for the UI over it: tiles whose UI and scenery are as the last
// frame left them are neither copied nor drawn, and still every frame is the frame drawn whole.

#include <cstdlib>
#include <cstring>
#include <functional>

#include "DesktopFixture.h"
#include "profile/ProfileKeys.h"
#include "tools/Bot.h"
#include "ui/UiHandler.h"

namespace {

constexpr int kBusiestLevel = 41;  // a free kick over a wall of six, the busiest scene

class KeptLayerTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped()) return;
        plain = SharedRendererWithoutLayer();
        ASSERT_NE(plain, nullptr);
    }

    void OpenLevel() {
        ProfileStore& prefs = BootOnBuildContent();
        prefs.SetInt(keys::Part, 0);
        game->motion.enabled = true;  // as in the window: drawn between physics steps
        std::string error;
        ASSERT_TRUE(game->scenes.LoadNow(Bot::LevelScene(kBusiestLevel), error)) << error;
        game->Tick(kFrame);
        UiHandler* ui = UiHandler::instace;
        for (int i = 0; i < 120 && ui && ui->Showing(ui->AntiTapPanel); i++) game->Tick(kFrame);
    }

    // Frames of a phase: each ticks the game, lets the test change something, and draws with the
    // layer and without it; the two must agree pixel for pixel.
    struct Phase {
        long redraws = 0;  // of the layer
        long layered = 0;  // frames drawn over the kept layer
        int moved = 0;     // frames that differ from the one before
        int leaving = 0;   // frames that left some tile as the frame before drew it
        int composited = 0;  // frames that laid the UI over the frame from its own layer
        size_t quads = 0, quadsDrawn = 0;  // the UI's, over the phase
    };
    Phase Frames(const std::string& name, int count, const std::function<void()>& change = nullptr) {
        Phase p;
        long redraws0 = renderer->Scene().LayerRedraws(), layered0 = renderer->Scene().LayerFrames();
        for (int f = 0; f < count; f++) {
            game->Tick(kFrame);
            if (change) change();
            std::vector<uint8_t> previous = pixels;
            Draw();
            plain->Draw(*game);
            plain->ReadPixels(expected);
            EXPECT_EQ(plain->Width(), width);
            EXPECT_EQ(plain->Height(), height);
            if (expected.size() != pixels.size()) return p;
            // the UI laid over the frame from its own layer rounds its blending differently
            const int tolerance = renderer->Ui().Composited() ? 2 : 0;
            size_t differ = 0;
            for (size_t i = 0; i < pixels.size(); i += 4) {
                for (int k = 0; k < 3; k++) differ += std::abs(pixels[i + k] - expected[i + k]) > tolerance;
            }
            EXPECT_EQ(differ, 0u) << name << ", frame " << f << ": pixels that differ from drawing everything (by more than "
                                  << tolerance << ")";
            p.composited += renderer->Ui().Composited();
            p.moved += previous.size() == pixels.size() && previous != pixels;
            p.leaving += renderer->LeftShare() > 0;
            p.quads += renderer->Ui().Quads();
            p.quadsDrawn += renderer->Ui().QuadsDrawn();
        }
        p.redraws = renderer->Scene().LayerRedraws() - redraws0;
        p.layered = renderer->Scene().LayerFrames() - layered0;
        return p;
    }

    // At a third of the size a frame costs a ninth; the layer and the UI's tiles are the same at
    // any size.
    void SmallFrames() {
        game->display.screenWidth = 240;
        game->display.screenHeight = 426;
        game->display.SetResolution(240, 426, false);
    }

    Renderer* plain = nullptr;
    std::vector<uint8_t> expected;
};

TEST_F(KeptLayerTest, FramesOverTheLayerAreTheFramesOfEveryPart) {
    OpenLevel();
    ASSERT_TRUE(game->RenderCamera());
    Entity* board = game->world.Find("Board1");
    Entity* stand = game->world.Find("StandsLeft");
    Entity* hidden = game->world.Find("Board2");
    ASSERT_TRUE(board && board->mesh && stand && stand->mesh && hidden);

    SmallFrames();
    // the level opens: the camera eases to its place (by ever smaller steps)
    Phase opening = Frames("opening", 60);

    // play: the keeper and the wall idle, the aim target sweeps; the scenery stands still
    Phase play = Frames("play", 40);
    EXPECT_GT(play.moved, 30) << "the figures and the aim move";
    EXPECT_GE(opening.redraws + play.redraws, 1) << "the still scenery is kept";
    EXPECT_LE(play.redraws, 3) << "and kept, not drawn again each frame";
    EXPECT_GE(play.layered, 30);

    // the camera steps aside and stays there; then it widens its view
    Entity& cam = *game->RenderCamera();
    Vec3 aside = cam.Position() + Vec3{0.6f, 0.2f, 0};
    Phase moved = Frames("camera moved", 16, [&] { cam.SetPosition(aside); });
    EXPECT_GE(moved.redraws, 1);
    EXPECT_LE(moved.redraws, 3);
    EXPECT_GE(moved.layered, 8);
    cam.camera->fieldOfView += 4;
    Phase wider = Frames("wider view", 16, [&] { cam.SetPosition(aside); });
    EXPECT_GE(wider.redraws, 1);
    EXPECT_GE(wider.layered, 8);

    // kept parts change their colour: a board tinted, a stand given another material
    board->mesh->tinted = true;
    board->mesh->tint = {0.9f, 0.2f, 0.6f, 1};
    stand->mesh->material = 0;
    Phase tinted = Frames("tint and material", 12, [&] { cam.SetPosition(aside); });
    EXPECT_GE(tinted.redraws, 1);
    EXPECT_LE(tinted.redraws, 3);
    EXPECT_GE(tinted.layered, 8);

    // a kept part starts to slide along the boards, and stops
    Vec3 boardAt = board->Position();
    int slid = 0;
    Phase sliding = Frames("part sliding", 12, [&] {
        cam.SetPosition(aside);
        board->SetPosition(boardAt + Vec3{0.5f * static_cast<float>(++slid), 0, 0});
    });
    EXPECT_GE(sliding.moved, 10);
    Phase stopped = Frames("part stopped", 12, [&] { cam.SetPosition(aside); });
    EXPECT_GE(stopped.redraws, 1) << "it joins the layer again";

    // a kept part goes, and comes back
    hidden->SetActive(false);
    Phase gone = Frames("part hidden", 12, [&] { cam.SetPosition(aside); });
    EXPECT_GE(gone.redraws, 1);
    hidden->SetActive(true);
    Phase back = Frames("part shown again", 12, [&] { cam.SetPosition(aside); });
    EXPECT_GE(back.redraws, 1);
    EXPECT_GE(back.layered, 8);

    // the light and the fog change
    game->render.ambient = {0.7f, 0.6f, 0.5f, 1};
    game->render.fog = true;
    game->render.fogStart = 20;
    game->render.fogEnd = 200;
    Phase light = Frames("light and fog", 12, [&] { cam.SetPosition(aside); });
    EXPECT_GE(light.redraws, 1);
    EXPECT_GE(light.layered, 6);

    // the window changes its size
    game->display.screenWidth = 300;
    game->display.screenHeight = 500;
    game->display.SetResolution(300, 500, false);
    Phase resized = Frames("resized", 16, [&] { cam.SetPosition(aside); });
    EXPECT_EQ(width, 300);
    EXPECT_GE(resized.redraws, 1);
    EXPECT_LE(resized.redraws, 3);
    EXPECT_GE(resized.layered, 8);

    // the part is played again from a fresh load of its scene
    std::string error;
    ASSERT_TRUE(game->scenes.LoadNow(Bot::LevelScene(kBusiestLevel), error)) << error;
    Phase reloaded = Frames("scene loaded again", 12);
    EXPECT_LE(reloaded.redraws, 3);
}

// What the UI draws over the layer is drawn again only where its quads or the scenery under
// them changed: the clock, a caption, the hearts, a badge's colour, a part passing under the
// caption, a panel over play, the pause panel, a new size, the camera, a reload.
TEST_F(KeptLayerTest, TheUiIsDrawnOnlyWhereItOrTheSceneryUnderItChanged) {
    OpenLevel();
    UiHandler* ui = UiHandler::instace;
    Entity* caption = game->world.Find("Pos0");
    Entity* ball = game->world.Find("Ball");
    ASSERT_TRUE(game->RenderCamera() && ui && caption && caption->ActiveSelf() && ball);
    SmallFrames();
    Frames("opening", 60);

    // play: the HUD and the caption stand still but for the clock's seconds
    std::string clock = ui->Text(ui->timer);
    Phase play = Frames("play", 90);
    EXPECT_NE(ui->Text(ui->timer), clock) << "the clock moved on";
    EXPECT_GE(play.leaving, 80) << "the HUD's tiles are left as they were";
    EXPECT_GT(play.quadsDrawn, 0u) << "the clock's new digits are drawn";
    EXPECT_LT(play.quadsDrawn * 4, play.quads) << "most quads lie on tiles left as they were";

    // a caption goes and comes back; the hearts' count and colour change; a badge's colour
    caption->SetActive(false);
    Phase gone = Frames("caption gone", 10);
    EXPECT_GE(gone.leaving, 8);
    caption->SetActive(true);
    Phase back = Frames("caption back", 10);
    EXPECT_GE(back.leaving, 8);
    game->Prefs().SetInt(keys::Heart, 3);
    ui->SetCurrency();
    Frames("hearts", 6);
    ui->SetImageColor(ui->Team1Color, {0.2f, 0.8f, 0.3f, 1});
    Frames("badge colour", 6);

    // a part rises through the caption and the HUD, and falls back out of view
    Vec3 ballAt = ball->Position();
    int step = 0;
    auto rise = [&](int by) {
        step += by;
        ball->SetPosition(ballAt + Vec3{0, 0.6f, -0.4f} * static_cast<float>(step));
    };
    Frames("ball rising", 30, [&] { rise(1); });
    Frames("ball falling", 30, [&] { rise(-1); });
    Phase settled = Frames("ball back", 12, [&] { ball->SetPosition(ballAt); });
    EXPECT_GE(settled.leaving, 6);

    // a panel opens over play and closes; the pause panel, held while the game stands still
    ui->OpenHeartShop();
    Phase shop = Frames("heart shop", 12);
    EXPECT_GE(shop.leaving, 6) << "the open panel stands still";
    ui->CloseHeartShop();
    Frames("heart shop closed", 6);
    ui->BtnPause();
    ASSERT_TRUE(ui->Showing(ui->PanelGoHome));
    Phase paused = Frames("paused", 20);
    EXPECT_GE(paused.leaving, 15);
    ui->BtnPause();
    EXPECT_FALSE(ui->Showing(ui->PanelGoHome));
    Frames("play again", 12);

    // the window changes its size; the camera moves and stops
    game->display.screenWidth = 300;
    game->display.screenHeight = 500;
    game->display.SetResolution(300, 500, false);
    Phase resized = Frames("resized", 16);
    EXPECT_GE(resized.leaving, 8);
    Entity& cam = *game->RenderCamera();
    Vec3 camAt = cam.Position();
    int swayed = 0;
    Phase moving = Frames("camera moving", 10, [&] { cam.SetPosition(camAt + Vec3{0.1f * static_cast<float>(++swayed), 0, 0}); });
    EXPECT_EQ(moving.leaving, 0) << "no tile stays the same while the view moves";
    EXPECT_GE(moving.composited, 8);
    Phase stopped = Frames("camera stopped", 16, [&] { cam.SetPosition(camAt + Vec3{0.1f * static_cast<float>(swayed), 0, 0}); });
    EXPECT_GE(stopped.leaving, 8);
    EXPECT_FALSE(renderer->Ui().Composited()) << "over the kept layer the UI is drawn into the frame";

    // the camera keeps moving while the clock ticks, the caption goes and the hearts change
    clock = ui->Text(ui->timer);
    int moved = 0;
    Phase swaying = Frames("camera swaying", 70, [&] {
        cam.SetPosition(camAt + Vec3{0.05f * std::sin(0.2f * static_cast<float>(++moved)), 0, 0});
        if (moved == 30) caption->SetActive(false);
        if (moved == 50) {
            game->Prefs().SetInt(keys::Heart, 2);
            ui->SetCurrency();
        }
    });
    EXPECT_NE(ui->Text(ui->timer), clock) << "the clock moved on";
    EXPECT_EQ(swaying.leaving, 0);
    EXPECT_GE(swaying.composited, 60) << "the UI is laid over the moving scenery from its own layer";
    caption->SetActive(true);

    // the part is played again from a fresh load of its scene
    std::string error;
    ASSERT_TRUE(game->scenes.LoadNow(Bot::LevelScene(kBusiestLevel), error)) << error;
    Phase reloaded = Frames("scene loaded again", 90);
    EXPECT_GE(reloaded.leaving, 5) << "once the camera has eased to its place";
}

}  // namespace
