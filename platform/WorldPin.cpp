#include "platform/WorldPin.h"

#include <algorithm>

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
    Widget& w = *e.widget;
    w.anchorMin = w.anchorMax = {0, 0};
    w.offsetMin = w.offsetMax = {-10000, -10000};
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
    w.offsetMin = {at.x - half, at.y - half};
    w.offsetMax = {at.x + half, at.y + half};
    if (textScale <= 0) return;
    for (int i = 0; i < e.ChildCount(); i++) {
        Entity* c = e.GetChild(i);
        if (c && c->widget && c->widget->kind == WidgetKind::Text) c->widget->fontSize = 2 * half * textScale;
    }
}
