// The widget tree as the UI renderer draws it: text inside its rectangle, fills, clipping by
// scroll views and the looks of a button's states.

#include "DesktopFixture.h"

// Builds small widget trees from JSON, draws them and judges the frame by counting pixels whose
// colour passes a test, or by reading single ones. The order is StartUi, then any change to a
// widget, then Draw, and only then Count or At. The widgets lie over a full-size panel of this
// colour, so paint that strays outside its rectangle shows up as a difference from it. Pixel
// coordinates match the rectangles in the JSON, with y growing downwards.
static const Rgb kBackground{26, 31, 36};

class UiDrawTest : public DesktopTest {
protected:
    // A canvas over a plain dark background with these widgets on top (a JSON list).
    void StartUi(const std::string& widgets) {
        // The Back colour comes out as kBackground: 0.1, 0.12 and 0.14 of 255 round to 26, 31 and
        // 36. The widgets must be a complete JSON array, since they are pasted in as the children
        // of Top.
        Start(R"([{ "name": "Canvas", "widget": { "kind": "canvas" }, "children": [
                  { "name": "Back", "widget": { "kind": "panel", "stretch": true, "color": [0.1, 0.12, 0.14, 1] } } ]},
                 { "name": "Top", "widget": { "kind": "canvas" }, "children": )" + widgets + " }]");
    }
    // The box is half open, so x1 and y1 are not counted, and it is cut to the frame, so a margin
    // may run past the edge. The test is a plain function pointer: a lambda passed here cannot
    // capture anything.
    int Count(int x0, int y0, int x1, int y1, bool (*test)(Rgb)) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); y++) {
            for (int x = std::max(0, x0); x < std::min(width, x1); x++) n += test(At(x, y));
        }
        return n;
    }
};

TEST_F(UiDrawTest, TextDrawsInsideItsRectangle) {
    struct Case {
        const char* text;
        bool rtl;
        const char* shot;
    };
    const Case cases[] = {{"Goal 42", false, "ui_text"}, {"جام حذفی ۱۴۰۳", true, "ui_text_persian"}};
    for (const Case& c : cases) {
        StartUi(std::string(R"([{ "name": "T", "widget": { "kind": "text", "rect": [120, 500, 480, 100], "fontSize": 60, "text": ")") +
                c.text + R"(", "rightToLeft": )" + (c.rtl ? "true" : "false") + " } }]");
        // The shaper belongs to the renderer, so it can be asked about fonts only once StartUi has
        // run.
        if (!renderer->Ui().Shaper().Ready()) GTEST_SKIP() << "no fonts installed";
        Draw();
        Save(c.shot);
        auto bright = [](Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; };
        auto touched = [](Rgb p) { return p.Diff(kBackground) > 30; };
        EXPECT_GT(Count(120, 500, 600, 600, bright), 800) << c.text;
        // Equal counts over the whole frame and over the rectangle with 10 pixels added on each
        // side mean that no changed pixel lies further out.
        int all = Count(0, 0, width, height, touched);
        int near = Count(110, 490, 610, 610, touched);
        EXPECT_EQ(all, near) << c.text << ": nothing drawn far outside the rectangle";
    }
}

TEST_F(UiDrawTest, FillsCoverTheirShareOfTheImage) {
    struct Case {
        float fill;
        bool radial;
    };
    const Case cases[] = {{0.25f, true}, {0.5f, false}, {0.75f, true}, {1.0f, true}};
    auto red = [](Rgb p) { return p.r > 200 && p.g < 80 && p.b < 80; };
    for (const Case& c : cases) {
        StartUi(R"([{ "name": "I", "widget": { "kind": "image", "rect": [260, 540, 200, 200], "color": [1, 0, 0, 1],
                      "fillAmount": )" + std::to_string(c.fill) + R"(, "fillRadial": )" + (c.radial ? "true" : "false") + " } }]");
        Draw();
        if (c.fill == 0.25f) Save("ui_radial_quarter");
        // The image has 200 by 200 pixels, so a fill of 0.25 should turn 10000 red, and the
        // tolerance allows 800 either way.
        float share = Count(260, 540, 460, 740, red) / 40000.0f;
        EXPECT_NEAR(share, c.fill, 0.02f) << c.fill << (c.radial ? " radial" : " horizontal");
        EXPECT_EQ(Count(0, 0, width, height, red), Count(258, 538, 462, 742, red)) << "nothing outside the rectangle";
    }
    // a radial fill runs clockwise from the top: a quarter is the top right one
    StartUi(R"([{ "name": "I", "widget": { "kind": "image", "rect": [260, 540, 200, 200], "color": [1, 0, 0, 1],
                  "fillAmount": 0.25, "fillRadial": true } }])");
    Draw();
    // The image's centre is at 360, 640. The three points lie 50 pixels from it each way: top
    // right, which is filled, then top left and bottom right, which are not.
    EXPECT_TRUE(red(At(410, 590)));
    EXPECT_FALSE(red(At(310, 590)));
    EXPECT_FALSE(red(At(410, 690)));
}

TEST_F(UiDrawTest, AScrollViewClipsItsChildren) {
    StartUi(R"([{ "name": "S", "widget": { "kind": "scroll", "rect": [100, 300, 520, 300], "contentHeight": 900 },
                  "children": [ { "name": "C", "widget": { "kind": "panel", "anchorMin": [0, 0], "anchorMax": [1, 0],
                                  "offsetMin": [0, 0], "offsetMax": [0, 900], "color": [0, 1, 0, 1] } } ] }])");
    Draw();
    auto green = [](Rgb p) { return p.g > 200 && p.r < 60; };
    // The child is 900 high in a view of 300, so 600 rows of it must be cut away. The same count
    // over the whole frame shows that none of them leaked out.
    EXPECT_EQ(Count(100, 300, 620, 600, green), 520 * 300);
    EXPECT_EQ(Count(0, 0, width, height, green), 520 * 300);
}

TEST_F(UiDrawTest, AButtonLooksPressedAndGreyedOut) {
    StartUi(R"([{ "name": "Up", "widget": { "kind": "button", "rect": [60, 500, 180, 100], "color": [0.1, 0.7, 0.3, 1] } },
                { "name": "Down", "widget": { "kind": "button", "rect": [270, 500, 180, 100], "color": [0.1, 0.7, 0.3, 1] } },
                { "name": "Off", "widget": { "kind": "button", "rect": [480, 500, 180, 100], "color": [0.1, 0.7, 0.3, 1],
                  "interactable": false } },
                { "name": "Red", "widget": { "kind": "panel", "rect": [40, 700, 240, 140], "color": [1, 0, 0, 1] } },
                { "name": "Glass", "widget": { "kind": "button", "rect": [60, 720, 180, 100], "color": [0.1, 0.7, 0.3, 0.5] } }])");
    // The state is set on the widget itself, with no pointer involved, so only the drawing is
    // under test.
    game->world.FindPath("Top/Down")->widget->pressed = true;
    Draw();
    Save("ui_buttons");
    // These are the middles of the three faces: x is 60, 270 and 480 plus half of 180, and y is
    // 500 plus half of 100.
    Rgb up = At(150, 550), down = At(360, 550), off = At(570, 550);
    EXPECT_GT(up.g, 140);
    EXPECT_LT(down.g, up.g - 15) << "pressed is darker";
    // Grey means nearly equal channels. The button's own colour, about 26, 179, 77, would give 153
    // + 102 = 255 here.
    EXPECT_LT(std::abs(off.r - off.g) + std::abs(off.g - off.b), 12) << "disabled is grey";
    // The face spans y 500 to 600, so 498 is just above it and must stay background, while 603 is
    // just below, where the lip shows.
    EXPECT_TRUE(At(150, 498).Diff(kBackground) < 20 && At(150, 603).Diff(kBackground) > 30) << "a lip under the face";
    // an opaque face hides its lip and shadow; a see-through one shows them, and less of the red
    for (int y : {730, 770, 810}) EXPECT_LT(At(150, y).r, 90) << "the lip and shadow under a see-through face, " << y;
}

// Boxes and glyphs draw with programs of their own and the quads are regrouped by program; what
// overlaps keeps its order, and widgets side by side share draws.
TEST_F(UiDrawTest, OverlappingWidgetsKeepTheirOrderAndTheRestShareDraws) {
    // The three share one rectangle, so their order decides what shows: green text, the red panel
    // that hides it, then white text on top.
    std::string widgets = R"([{ "name": "Under", "widget": { "kind": "text", "rect": [100, 200, 520, 200], "fontSize": 90,
                                 "text": "MMMM", "color": [0, 1, 0, 1] } },
                               { "name": "Cover", "widget": { "kind": "panel", "rect": [100, 200, 520, 200], "color": [1, 0, 0, 1] } },
                               { "name": "Over", "widget": { "kind": "text", "rect": [100, 200, 520, 200], "fontSize": 40,
                                 "text": "ii", "color": [1, 1, 1, 1] } })";
    // The rows are 90 high and 110 apart, so they do not overlap and may be drawn in any order. A
    // box and a text for each of six rows would take twelve draws if none were shared, twice the
    // limit checked at the end.
    for (int i = 0; i < 6; i++) {
        std::string y = std::to_string(500 + i * 110);
        widgets += R"(, { "name": "Row)" + std::to_string(i) + R"(", "widget": { "kind": "panel", "sprite": "rounded", "rect": [60, )" + y +
                   R"(, 600, 90], "color": [0.2, 0.3, 0.8, 1], "text": "Row", "fontSize": 40 } })";
    }
    StartUi(widgets + "]");
    if (!renderer->Ui().Shaper().Ready()) GTEST_SKIP() << "no fonts installed";
    Draw();
    auto green = [](Rgb p) { return p.g > 120 && p.r < 100; };
    auto red = [](Rgb p) { return p.r > 200 && p.g < 60 && p.b < 60; };
    auto white = [](Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    EXPECT_EQ(Count(100, 200, 620, 400, green), 0) << "the panel covers the text drawn before it";
    EXPECT_GT(Count(100, 200, 620, 400, red), 20000);
    EXPECT_GT(Count(100, 200, 620, 400, white), 150) << "the text drawn after the panel shows on it";
    for (int i = 0; i < 6; i++) EXPECT_GT(Count(60, 500 + i * 110, 660, 590 + i * 110, white), 200) << "row " << i << "'s text";
    // the background's and the rows' edges and middles, their texts, the cover's edges and
    // middle, the text over it
    EXPECT_LE(renderer->Ui().DrawCalls(), 6);
}
