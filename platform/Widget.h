#pragma once
// UI widgets: screen-space rectangles laid out against their parent's rectangle, so that a
// renderer can draw them and the headless runner can hit-test them.
// Screen coordinates are pixels with (0, 0) at the top left; y grows downward.

#include <string>

#include "platform/Components.h"

struct Vec2 {
    float x = 0, y = 0;
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// A call of a behaviour method by name on a target entity, with no argument or one integer.
struct Binding {
    std::string targetPath;  // as authored; resolved when the widget's entity is created
    EntityId target;
    std::string method;
    bool hasArg = false;
    int arg = 0;
    std::string argPath;     // an entity argument ("OpenPanel" of a panel), resolved like the target
    EntityId argEntity;
    PathTarget targetAt;  // the two paths in the scene, when the widget is a scene's
    PathTarget argAt;

    bool IsSet() const { return !method.empty(); }
};

enum class WidgetKind {
    Canvas,      // a UI layer: fills the screen, wherever it stands in the hierarchy
    Panel,       // a coloured rectangle; blocks the pointer when raycastTarget is set
    Text,
    Image,       // colour and fill amount (horizontal or radial)
    Button,      // click on release inside; interactable flag
    InputField,  // a line of text typed by the player
    ScrollView,  // vertical scroll with a normalised position (1 top, 0 bottom)
    TouchArea,   // press and release handlers (the play control behind the UI)
};

enum class TextAlign { Left, Center, Right };

struct Widget {
    WidgetKind kind = WidgetKind::Panel;

    // Layout in reference pixels of a 720 x 1280 screen, scaled to the real one.
    Vec2 anchorMin{0.5f, 0.5f};  // fractions of the parent rectangle, (0,0) top left
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 offsetMin;              // added to the anchored corners
    Vec2 offsetMax;

    Color color{1, 1, 1, 1};
    std::string sprite;          // image or panel look, by name
    float fillAmount = 1;
    bool fillRadial = false;
    bool raycastTarget = true;

    std::string text;
    float fontSize = 36;
    TextAlign align = TextAlign::Center;
    bool rightToLeft = false;    // Persian texts
    bool bestFit = false;        // Text: shrinks to stay in its box rather than wrap out of it

    bool interactable = true;
    Binding onClick;             // Button
    Binding onDown;              // TouchArea
    Binding onUp;                // TouchArea
    Binding onValueChanged;      // ScrollView, InputField

    int characterLimit = 0;      // InputField: characters it takes; 0 for the default
    float scrollPosition = 1;    // ScrollView, normalised
    float contentHeight = 0;     // ScrollView, reference pixels
    int sortOrder = 0;           // Canvas: canvases draw in this order, lowest first

    // Computed by the layout pass.
    Rect rect;
    bool pressed = false;        // Button held down by the pointer
};
