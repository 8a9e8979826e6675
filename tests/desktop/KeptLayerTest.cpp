// The kept layer of unchanged scenery: every frame drawn over it is the frame drawn with every part
// every frame, whatever changes (the figures and the aim in play, the camera, a part's colour, a
// part shown or hidden, the frame's size), and frames in which the scenery stands still draw it
// once, not every frame.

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
            size_t differ = 0;
            for (size_t i = 0; i < pixels.size(); i += 4) differ += std::memcmp(&pixels[i], &expected[i], 3) != 0;
            EXPECT_EQ(differ, 0u) << name << ", frame " << f << ": pixels that differ from drawing every part";
            p.moved += previous.size() == pixels.size() && previous != pixels;
        }
        p.redraws = renderer->Scene().LayerRedraws() - redraws0;
        p.layered = renderer->Scene().LayerFrames() - layered0;
        return p;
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

    // frames at a third of the size cost a ninth; the layer is the same at any size
    game->display.screenWidth = 240;
    game->display.screenHeight = 426;
    game->display.SetResolution(240, 426, false);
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

}  // namespace
