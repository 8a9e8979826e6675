#include "platform/WorldPin.h"

#include <algorithm>
#include <cmath>

#include "platform/Game.h"
#include "platform/Projection.h"

void WorldPin::Fields(FieldVisitor& v) {
    v.Field("Target", Target);
    v.Field("Offset", Offset);
    v.Field("worldSize", worldSize);
    v.Field("maxDistance", maxDistance);
    v.Field("textScale", textScale);
}

void WorldPin::Place() {
    Game& game = GetGame();
    Entity& e = GetEntity();
    if (!e.widget) return;
    Widget& pin = *e.widget;
    pin.anchorMin = pin.anchorMax = {0, 0};
    pin.offsetMin = pin.offsetMax = {-10000, -10000};
    Entity* target = game.world.Get(Target);
    if (!target) target = e.Parent();
    Entity* cam = game.MainCamera();
    int sw = game.display.screenWidth, sh = game.display.screenHeight;
    float scale = std::min(sw / Ui::kReferenceWidth, sh / Ui::kReferenceHeight);
    if (!target || !cam || scale <= 0) return;
    Vec3 p = target->Position() + Offset;
    if ((p - cam->Position()).Length() > maxDistance) return;
    Vec2 c, edge;
    if (!WorldToScreen(*cam, p, sw, sh, c) || !WorldToScreen(*cam, p + cam->Right() * (worldSize * 0.5f), sw, sh, edge)) return;
    float half = std::max(1.0f, std::abs(edge.x - c.x)) / scale;
    Vec2 at{c.x / scale, c.y / scale};
    // a point right under the camera or well off the screen shows nothing (and asks the text
    // renderer for no giant glyphs)
    const float kMaxHalf = 200;
    float w = sw / scale, h = sh / scale;
    if (half > kMaxHalf || at.x < -half || at.y < -half || at.x > w + half || at.y > h + half) return;
    // a view drawn by another camera (the upgrade pitch, the kit stage) hides the main one; asked
    // last, as finding the drawing camera walks the whole world
    if (cam != game.RenderCamera()) return;
    pin.offsetMin = {at.x - half, at.y - half};
    pin.offsetMax = {at.x + half, at.y + half};
    if (textScale <= 0) return;
    // in steps, so that a moving camera does not ask the text renderer for a new size each frame
    float font = std::max(4.0f, std::round(2 * half * textScale / 4) * 4);
    for (int i = 0; i < e.ChildCount(); i++) {
        Entity* c = e.GetChild(i);
        if (c && c->widget && c->widget->kind == WidgetKind::Text) c->widget->fontSize = font;
    }
}
