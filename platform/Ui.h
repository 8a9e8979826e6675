#pragma once
// Lays out the widget tree in screen pixels and routes the pointer to it: a press on a widget
// goes to that widget and not to what lies behind it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Components.h"
#include "platform/Widget.h"

class Entity;
class Game;
class World;

class Ui {
public:
    static constexpr float kReferenceWidth = 720;
    static constexpr float kReferenceHeight = 1280;

    void Layout(World& world, int screenWidth, int screenHeight);
    // Widgets in drawing order (later ones on top), laid out by the last Layout.
    const std::vector<Entity*>& DrawOrder() const { return drawOrder; }
    // The topmost active widget under the point that takes the pointer.
    Entity* HitTest(float x, float y) const;
    void HandlePointer(Game& game);
    // Typed text and Backspace go to the focused text field; Return ends the edit.
    void HandleTyping(Game& game);
    // The text field a press gave the keyboard to, if any.
    Entity* Focused(World& world) const;
    bool PointerOverUi() const { return overUi; }

    // Calls the binding's method on its target. False when there is nothing to call.
    static bool Call(Game& game, const Binding& b);
    void SetScroll(Game& game, Entity& scrollView, float position);
    void Reset();

    // Reference pixels at the bottom of the screen kept free of the UI (the banner strip).
    float reservedBottom = 0;

private:
    void LayoutChildren(Entity& e, const Rect& parent, float scale);
    void EndEdit(Game& game);

    std::vector<Entity*> drawOrder;
    std::vector<Entity*> canvases;  // active canvases in drawing order, as of canvasVersion
    uint64_t canvasVersion = 0;
    EntityId pressed;
    EntityId dragging;
    EntityId focused;
    float dragLastY = 0;
    bool overUi = false;
};
