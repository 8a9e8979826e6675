/*
 * Turns the entity tree into screen rectangles, then routes presses, drags, scrolling and typing
 * by them. Layout fills the draw order with parents before their children, and HitTest walks it
 * backwards to find what is on top. That list holds plain pointers, so Layout must run again after
 * entities are freed and before the next hit test. The press, drag and focus are kept between
 * frames as ids and looked up again at each use, since a handler may have destroyed the entity.
 */
#include "platform/Ui.h"

#include <algorithm>

#include "platform/Game.h"
#include "platform/Text.h"

// Equal anchors give a fixed size and separate ones stretch with the parent. In a parent 360 wide
// at x 0, with both anchors at 0.5, offsets of -100 and 100 and a scale of 0.5, the edges are 130
// and 230.
static Rect Place(const Widget& w, const Rect& p, float scale) {
    float x0 = p.x + p.w * w.anchorMin.x + w.offsetMin.x * scale;
    float y0 = p.y + p.h * w.anchorMin.y + w.offsetMin.y * scale;
    float x1 = p.x + p.w * w.anchorMax.x + w.offsetMax.x * scale;
    float y1 = p.y + p.h * w.anchorMax.y + w.offsetMax.y * scale;
    return {x0, y0, x1 - x0, y1 - y0};
}

static void FindCanvases(Entity& e, std::vector<Entity*>& out) {
    if (!e.ActiveInHierarchy()) return;
    if (e.widget) {
        if (e.widget->kind == WidgetKind::Canvas) out.push_back(&e);
        return;  // widgets below another widget belong to its canvas
    }
    for (int i = 0; i < e.ChildCount(); i++) {
        if (Entity* c = e.GetChild(i)) FindCanvases(*c, out);
    }
}

void Ui::Layout(World& world, int screenWidth, int screenHeight) {
    drawOrder.clear();
    // The smaller ratio keeps the whole reference area on screen: 1080 x 2400 gives 1.5 from the
    // width, not 1.875 from the height.
    float scale = std::min(screenWidth / kReferenceWidth, screenHeight / kReferenceHeight);
    Rect screen{0, 0, static_cast<float>(screenWidth), static_cast<float>(screenHeight) - reservedBottom * scale};
    // Which canvases there are changes only with the world (see World::Changed).
    if (canvasVersion != world.Version()) {
        canvasVersion = world.Version();
        canvases.clear();
        for (Entity* root : world.Roots()) FindCanvases(*root, canvases);
        // Stable, so canvases of equal sortOrder keep their tree order. A changed sortOrder counts
        // only when this list is next rebuilt.
        std::stable_sort(canvases.begin(), canvases.end(),
                         [](const Entity* a, const Entity* b) { return a->widget->sortOrder < b->widget->sortOrder; });
    }
    for (Entity* canvas : canvases) {
        canvas->widget->rect = screen;
        drawOrder.push_back(canvas);
        LayoutChildren(*canvas, screen, scale);
    }
}

void Ui::LayoutChildren(Entity& e, const Rect& parent, float scale) {
    float scrollShift = 0;
    if (e.widget && e.widget->kind == WidgetKind::ScrollView) {
        // Content of 2000 at scale 0.5 in a view 600 high overflows by 400, and a scroll position
        // of 0.25 then shifts it up by 300. Content that fits doesn't shift.
        float overflow = std::max(0.0f, e.widget->contentHeight * scale - parent.h);
        scrollShift = (1 - Clamp01(e.widget->scrollPosition)) * overflow;
    }
    for (int i = 0; i < e.ChildCount(); i++) {
        Entity* c = e.GetChild(i);
        if (!c || !c->ActiveInHierarchy()) continue;
        if (!c->widget) {
            LayoutChildren(*c, parent, scale);  // a plain entity groups widgets
            continue;
        }
        Rect r = Place(*c->widget, parent, scale);
        r.y -= scrollShift;
        c->widget->rect = r;
        drawOrder.push_back(c);
        LayoutChildren(*c, r, scale);
    }
}

Entity* Ui::HitTest(float x, float y) const {
    for (auto it = drawOrder.rbegin(); it != drawOrder.rend(); ++it) {
        Entity* e = *it;
        const Widget& w = *e->widget;
        // A canvas fills the screen and would catch every point. Activity is tested again because
        // it may have changed since the last layout.
        if (w.kind == WidgetKind::Canvas || !w.raycastTarget || !e->ActiveInHierarchy()) continue;
        if (w.rect.Contains(x, y)) return e;
    }
    return nullptr;
}

static Entity* ScrollViewOf(Entity* e) {
    for (; e; e = e->Parent()) {
        if (e->widget && e->widget->kind == WidgetKind::ScrollView) return e;
    }
    return nullptr;
}

void Ui::HandlePointer(Game& game) {
    Input& in = game.input;
    Vec2 p = in.PointerPosition();
    World& world = game.world;

    if (in.GetPointerDown(Input::kPrimary)) {
        Entity* hit = HitTest(p.x, p.y);
        overUi = hit && !(hit->widget->kind == WidgetKind::TouchArea);
        pressed = hit ? hit->Id() : EntityId{};
        bool field = hit && hit->widget->kind == WidgetKind::InputField && hit->widget->interactable;
        // This must come before focused is overwritten, because EndEdit reads it to find whose
        // handler to call.
        if (!field && world.Get(focused)) EndEdit(game);
        focused = field ? hit->Id() : EntityId{};
        if (hit && hit->widget->kind == WidgetKind::Button && hit->widget->interactable) {
            hit->widget->pressed = true;
        }
        if (hit && hit->widget->kind == WidgetKind::TouchArea && hit->widget->onDown.IsSet()) {
            Call(game, hit->widget->onDown);
        }
        Entity* sv = ScrollViewOf(hit);
        // The drag is set whichever widget inside the view was hit, so a press on a button there
        // can both click and scroll.
        dragging = sv ? sv->Id() : EntityId{};
        dragLastY = p.y;
    }

    if (in.GetPointer(Input::kPrimary)) {
        if (Entity* sv = world.Get(dragging)) {
            float dy = p.y - dragLastY;
            dragLastY = p.y;
            // Uses the same scale as Layout, to match the rectangle's pixels. The floor of 1
            // avoids dividing by zero or a negative number when the content fits.
            float overflow = std::max(1.0f, sv->widget->contentHeight * std::min(game.display.screenWidth / kReferenceWidth,
                                                                                  game.display.screenHeight / kReferenceHeight) -
                                                sv->widget->rect.h);
            if (dy != 0) SetScroll(game, *sv, sv->widget->scrollPosition - dy / overflow);
        }
    }

    if (float wheel = in.Wheel(); wheel != 0) {
        // The wheel acts on the view under the pointer, and one unit moves it a tenth of its
        // range, however long the content is.
        if (Entity* sv = ScrollViewOf(HitTest(p.x, p.y))) SetScroll(game, *sv, sv->widget->scrollPosition + wheel * 0.1f);
    }

    if (in.GetPointerUp(Input::kPrimary)) {
        Entity* e = world.Get(pressed);
        // The press state is cleared before any handler runs and also when the pressed entity is
        // gone, so no press outlives its release.
        pressed = {};
        dragging = {};
        overUi = false;
        if (!e || !e->ActiveInHierarchy()) return;
        Widget& w = *e->widget;
        if (w.kind == WidgetKind::Button) {
            // The release must fall inside the button, and the button must still be interactable;
            // sliding off before letting go cancels the click.
            bool click = w.pressed && w.interactable && w.rect.Contains(p.x, p.y);
            w.pressed = false;
            if (click && w.onClick.IsSet()) Call(game, w.onClick);
        } else if (w.kind == WidgetKind::TouchArea && w.onUp.IsSet()) {
            Call(game, w.onUp);
        }
    }
}

Entity* Ui::Focused(World& world) const {
    Entity* e = world.Get(focused);
    return e && e->ActiveInHierarchy() && e->widget && e->widget->interactable ? e : nullptr;
}

static const int kDefaultCharacterLimit = 64;

// Appends the typed characters that fit, leaving out control characters.
static void Append(std::string& text, const std::string& typed, int limit) {
    // One malformed sequence drops the whole input. The loop below relies on this check when it
    // takes a length from the lead byte and reads the byte after it.
    if (!IsValidUtf8(typed)) return;
    int count = 0;
    // Counts characters, not bytes, by skipping continuation bytes.
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    for (size_t i = 0; i < typed.size();) {
        size_t n = 1;
        unsigned char c = static_cast<unsigned char>(typed[i]);
        if (c >= 0xF0) n = 4;
        else if (c >= 0xE0) n = 3;
        else if (c >= 0xC0) n = 2;
        bool control = c < 0x20 || c == 0x7F || (c == 0xC2 && static_cast<unsigned char>(typed[i + 1]) < 0xA0);
        if (!control) {
            if (count >= limit) return;
            text.append(typed, i, n);
            count++;
        }
        i += n;
    }
}

static void EraseLast(std::string& text) {
    // Pops continuation bytes until a lead byte or ASCII byte has gone, so a two-byte letter such
    // as C3 A9 disappears whole.
    while (!text.empty()) {
        unsigned char c = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((c & 0xC0) != 0x80) return;
    }
}

void Ui::EndEdit(Game& game) {
    Entity* e = Focused(game.world);
    // Cleared before the call, so the handler finds no field focused. A field that is inactive or
    // not interactable loses focus without a callback.
    focused = {};
    if (e && e->widget->onValueChanged.IsSet()) Call(game, e->widget->onValueChanged);
}

void Ui::HandleTyping(Game& game) {
    Entity* e = Focused(game.world);
    if (!e) {
        focused = {};
        return;
    }
    Widget& w = *e->widget;
    Append(w.text, game.input.Typed(), w.characterLimit > 0 ? w.characterLimit : kDefaultCharacterLimit);
    if (game.input.GetKeyDown(Key::Backspace)) EraseLast(w.text);
    if (game.input.GetKeyDown(Key::Return)) EndEdit(game);
}

void Ui::SetScroll(Game& game, Entity& sv, float position) {
    if (!sv.widget) return;
    float clamped = Clamp01(position);
    // Pushing on past either end clamps to the same value and stops here, so the handler hears
    // only real changes.
    if (clamped == sv.widget->scrollPosition) return;
    sv.widget->scrollPosition = clamped;
    if (sv.widget->onValueChanged.IsSet()) Call(game, sv.widget->onValueChanged);
}

bool Ui::Call(Game& game, const Binding& b) {
    Entity* target = game.world.Get(b.target);
    if (!target) {
        game.log.Error("ui: the target of '" + b.method + "' is gone");
        return false;
    }
    // The first behaviour that has the method takes the call, and later ones are not tried. An
    // argPath takes precedence over the integer argument.
    for (const auto& beh : target->Behaviours()) {
        if (beh->HasMethod(b.method)) {
            if (!b.argPath.empty()) return beh->CallMethodEntity(b.method, game.world.Get(b.argEntity));
            return b.hasArg ? beh->CallMethodInt(b.method, b.arg) : beh->CallMethod(b.method);
        }
    }
    game.log.Error("ui: '" + target->name + "' has no method '" + b.method + "'");
    return false;
}

void Ui::Reset() {
    pressed = {};
    dragging = {};
    focused = {};
    overUi = false;
    drawOrder.clear();
    canvases.clear();
    // Reset along with the list, because Layout would otherwise take the emptied list as current
    // while the world's version stayed the same.
    canvasVersion = 0;
}
