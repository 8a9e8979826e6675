// The level map's camera: drags pan it, the wheel zooms it, within its limits, only while enabled.

#include "EngineFixture.h"
#include "platform/PanZoomCamera.h"

class PanZoomCameraTest : public EngineTest {
protected:
    PanZoomCamera* MakeCamera(const Vec3& at) {
        Boot();
        Entity* e = game->world.Create("Map Camera");
        e->SetPosition(at);
        PanZoomCamera* c = game->world.Add<PanZoomCamera>(*e);
        c->panSpeed = 0.1f;
        c->zoomSpeed = 2;
        c->minX = -5;
        c->maxX = 5;
        c->minZ = -20;
        c->maxZ = 20;
        game->Tick(0.02f);
        return c;
    }
    void Drag(float x0, float y0, float x1, float y1) {
        game->input.QueuePointerDown(Input::kPrimary, x0, y0);
        game->Tick(0.02f);
        game->input.QueuePointerMove((x0 + x1) / 2, (y0 + y1) / 2);
        game->Tick(0.02f);
        game->input.QueuePointerUp(Input::kPrimary, x1, y1);
        game->Tick(0.02f);
    }
    Vec3 At(PanZoomCamera* c) const { return c->GetEntity().Position(); }
};

TEST_F(PanZoomCameraTest, DragsPanTheMapWithTheFingerInReferencePixels) {
    struct Case {
        int screenW, screenH;
        float dx, dy;  // screen pixels
        Vec3 expected;
    };
    const Case cases[] = {
        {720, 1280, 20, 0, {-2, 1, 0}},   // finger right: the camera goes left
        {720, 1280, 0, 30, {0, 1, 3}},    // finger down: the camera goes toward +z
        {360, 640, 10, -10, {-2, 1, -2}}, // half the pixels on a half-size screen pan as far
        {720, 1280, -500, 0, {5, 1, 0}},  // held at the limit
    };
    for (const Case& c : cases) {
        PanZoomCamera* cam = MakeCamera({0, 1, 0});
        game->display.screenWidth = c.screenW;
        game->display.screenHeight = c.screenH;
        Drag(100, 100, 100 + c.dx, 100 + c.dy);
        EXPECT_TRUE(Near(At(cam), c.expected)) << c.screenW << " " << c.dx << "," << c.dy;
        EXPECT_FALSE(cam->dragging);
        // the pointer moving with no button held pans nothing
        game->input.QueuePointerMove(400, 900);
        game->Tick(0.02f);
        EXPECT_TRUE(Near(At(cam), c.expected));
    }
}

TEST_F(PanZoomCameraTest, TheWheelZoomsAlongZWithinTheLimits) {
    PanZoomCamera* cam = MakeCamera({1, 3, 4});
    game->input.QueueWheel(1.5f);
    game->Tick(0.02f);
    EXPECT_TRUE(Near(At(cam), {1, 3, 7}));
    game->input.QueueWheel(-40);
    game->Tick(0.02f);
    EXPECT_TRUE(Near(At(cam), {1, 3, -20}));
}

TEST_F(PanZoomCameraTest, ASwitchedOffCameraStaysAndADragCutByItDoesNotJump) {
    PanZoomCamera* cam = MakeCamera({0, 1, 0});
    cam->SetEnabled(false);
    Drag(100, 100, 140, 100);
    game->input.QueueWheel(3);
    game->Tick(0.02f);
    EXPECT_TRUE(Near(At(cam), {0, 1, 0}));

    // a drag that starts, is cut by the switch, and goes on after it
    cam->SetEnabled(true);
    game->input.QueuePointerDown(Input::kPrimary, 100, 100);
    game->Tick(0.02f);
    cam->SetEnabled(false);
    game->input.QueuePointerMove(200, 100);
    game->Tick(0.02f);
    cam->SetEnabled(true);
    game->input.QueuePointerMove(210, 100);
    game->Tick(0.02f);
    EXPECT_TRUE(Near(At(cam), {0, 1, 0})) << "panning waits for a new press";
}
