/*
 * Each Update turns pointer and wheel input into one move of the entity; a press only marks where
 * the drag starts, and later updates pan by the distance covered since the last.
 */
#include "platform/PanZoomCamera.h"

#include <algorithm>

#include "platform/Game.h"

void PanZoomCamera::Fields(FieldVisitor& v) {
    v.Field("panSpeed", panSpeed);
    v.Field("zoomSpeed", zoomSpeed);
    v.Field("minX", minX);
    v.Field("maxX", maxX);
    v.Field("minZ", minZ);
    v.Field("maxZ", maxZ);
    v.Field("dragging", dragging);
}

void PanZoomCamera::Update() {
    Game& game = GetGame();
    const Input& in = game.input;
    Vec2 at = in.PointerPosition();
    Vec3 move;
    if (in.GetPointerDown(Input::kPrimary)) {
        dragging = true;
        last = at;
    } else if (dragging) {
        // in reference pixels, so a swipe pans as far on every screen; the release's own
        // position still counts
        float scale = std::min(game.display.screenWidth / Ui::kReferenceWidth, game.display.screenHeight / Ui::kReferenceHeight);
        // A screen without size gives scale 0, which must not divide. At scale 2 a 100 pixel swipe
        // right moves x by -(100 / 2) * 0.05 = -2.5.
        if (scale > 0) {
            move.x = -(at.x - last.x) / scale * panSpeed;
            move.z = (at.y - last.y) / scale * panSpeed;
        }
        last = at;
        dragging = in.GetPointer(Input::kPrimary);
    }
    move.z += in.Wheel() * zoomSpeed;
    if (move.x == 0 && move.z == 0) return;
    Entity& e = GetEntity();
    Vec3 p = e.Position() + move;
    // std::clamp is undefined when its low bound exceeds the high one, so swapped limits are put
    // in order first.
    p.x = std::clamp(p.x, std::min(minX, maxX), std::max(minX, maxX));
    p.z = std::clamp(p.z, std::min(minZ, maxZ), std::max(minZ, maxZ));
    e.SetPosition(p);
}
