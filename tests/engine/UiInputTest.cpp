// Widget layout, the pointer reaching buttons and the play control, and input edges per frame.

#include "EngineFixture.h"

// Lays out overlapping widgets, feeds them pointer, key and text events, and checks which handler
// methods are called and in which frame. Events are queued on game->input and taken up by the next
// Tick, so Press and Release each queue one event and run one frame. The widgets are bound by name
// to a single probe, Handler, whose calls land in the shared journal that Calls() reads; a test
// comparing exact lists clears it between cases or lets it add up on purpose. The input test reads
// the state from a probe's Update, inside the frame in which an edge is visible.
class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Later siblings lie on top of earlier ones. Pad fills the canvas and stands first, so it
        // receives just the presses that the widgets after it let through; moving it down the list
        // would cover the buttons.
        WriteScene("Main", R"([
          { "name": "Handler", "behaviours": [ { "type": "TestProbe" } ] },
          { "name": "Canvas", "widget": { "kind": "canvas" }, "children": [
            { "name": "Pad", "widget": { "kind": "touch", "stretch": true,
                "onDown": { "target": "Handler", "method": "A" }, "onUp": { "target": "Handler", "method": "B" } } },
            { "name": "TopBar", "widget": { "kind": "panel", "anchorMin": [0, 0], "anchorMax": [1, 0],
                "offsetMin": [10, 20], "offsetMax": [-10, 120], "raycastTarget": false },
              "children": [ { "name": "Corner", "widget": { "kind": "image", "anchorMin": [1, 1], "anchorMax": [1, 1],
                "offsetMin": [-50, -50], "offsetMax": [0, 0] } } ] },
            { "name": "Play", "widget": { "kind": "button", "offsetMin": [-100, -50], "offsetMax": [100, 50],
                "onClick": { "target": "Handler", "method": "Ping" } },
              "children": [ { "name": "Label", "widget": { "kind": "text", "stretch": true, "text": "Play" } } ] },
            { "name": "Level3", "widget": { "kind": "button", "rect": [20, 1100, 200, 100],
                "onClick": { "target": "Handler", "method": "Choose", "arg": 3 } } },
            { "name": "Locked", "widget": { "kind": "button", "rect": [500, 1100, 200, 100], "interactable": false,
                "onClick": { "target": "Handler", "method": "Pong" } } },
            { "name": "List", "widget": { "kind": "scroll", "rect": [0, 200, 720, 300], "contentHeight": 900,
                "onValueChanged": { "target": "Handler", "method": "C" } } } ] } ])");
    }
    void Press(float x, float y) {
        game->input.QueuePointerDown(Input::kPrimary, x, y);
        game->Tick(0.01f);
    }
    void Release(float x, float y) {
        game->input.QueuePointerUp(Input::kPrimary, x, y);
        game->Tick(0.01f);
    }
};

// Scaled positions are floats, hence the tolerance of 0.001 on each side. Returning an
// AssertionResult puts both rectangles into the failure message, where a bool would show only
// false.
static ::testing::AssertionResult SameRect(const Rect& a, const Rect& b) {
    if (std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.w - b.w) < 1e-3f &&
        std::fabs(a.h - b.h) < 1e-3f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "[" << a.x << ", " << a.y << ", " << a.w << ", " << a.h << "] vs [" << b.x
                                         << ", " << b.y << ", " << b.w << ", " << b.h << "]";
}

TEST_F(UiTest, RectanglesAreAnchoredInTheirParentAndScaledToTheScreen) {
    struct Case {
        int w, h;
        const char* path;
        Rect expected;
    };
    // The reference size is 720x1280 and the scale is the smaller of width/720 and height/1280.
    // Offsets are multiplied by it, while anchors are fractions of the parent's real size. At
    // 360x1280 the scale is 0.5, so Play, anchored at the centre (180, 640) with offsets -100 and
    // -50, starts at (130, 615) and measures 100x50. At 720x1280 Corner hangs on the lower right
    // of TopBar, (710, 120), and 50 back from there gives (660, 70).
    const Case cases[] = {
        {720, 1280, "Canvas", {0, 0, 720, 1280}},
        {720, 1280, "Canvas/Pad", {0, 0, 720, 1280}},
        {720, 1280, "Canvas/TopBar", {10, 20, 700, 100}},
        {720, 1280, "Canvas/TopBar/Corner", {660, 70, 50, 50}},
        {720, 1280, "Canvas/Play", {260, 590, 200, 100}},
        {720, 1280, "Canvas/Play/Label", {260, 590, 200, 100}},
        {720, 1280, "Canvas/Level3", {20, 1100, 200, 100}},
        // Twice the size: offsets scale with the screen.
        {1440, 2560, "Canvas/TopBar", {20, 40, 1400, 200}},
        {1440, 2560, "Canvas/TopBar/Corner", {1320, 140, 100, 100}},
        {1440, 2560, "Canvas/Play", {520, 1180, 400, 200}},
        {1440, 2560, "Canvas/Level3", {40, 2200, 400, 200}},
        // Wider than the reference: the smaller factor (height, 1) scales, anchors stretch.
        {1080, 1280, "Canvas", {0, 0, 1080, 1280}},
        {1080, 1280, "Canvas/TopBar", {10, 20, 1060, 100}},
        {1080, 1280, "Canvas/TopBar/Corner", {1020, 70, 50, 50}},
        {1080, 1280, "Canvas/Play", {440, 590, 200, 100}},
        // Narrower: half the width, so half the offsets.
        {360, 1280, "Canvas/Play", {130, 615, 100, 50}},
    };
    Boot();
    EXPECT_FALSE(LogHas("error")) << "unset bindings are no error: " << (logLines.empty() ? "" : logLines.front());
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " " << c.path);
        game->display.screenWidth = c.w;
        game->display.screenHeight = c.h;
        // Rectangles are computed during the frame, so a new screen size shows in widget->rect
        // only after a Tick.
        game->Tick(0.01f);
        Entity* e = Path(c.path);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(SameRect(e->widget->rect, c.expected));
    }

    // An inactive widget is neither laid out nor hit.
    game->display.screenWidth = 720;
    game->display.screenHeight = 1280;
    Path("Canvas/Play")->SetActive(false);
    game->Tick(0.01f);
    for (Entity* e : game->ui.DrawOrder()) EXPECT_NE(e->name, "Play");
    // (360, 640) is the centre of Play. With Play inactive its Label is out of the way too, and
    // the hit falls through to Pad.
    EXPECT_EQ(game->ui.HitTest(360, 640), Path("Canvas/Pad"));
}

TEST_F(UiTest, ThePointerReachesTheTopmostWidgetUnderIt) {
    struct Case {
        const char* what;
        Vec2 down, up;
        Lines onDown;  // calls in the frame of the press
        Lines all;     // calls once released
        // Pad does not count as UI here: holding it leaves PointerOverUi false, while a button
        // that is not interactable still makes it true.
        bool overUi;   // while held
    };
    // The widget that took the press also decides about the release. Pressed on Play and let go
    // over Pad, neither is called; pressed on Pad and let go over Play, Pad still gets its B and
    // Play gets no click. The point (685, 95) lies inside Corner, which blocks, and (100, 50) lies
    // in the bare part of TopBar, which lets the press through.
    const Case cases[] = {
        {"click on a button, through its label", {360, 640}, {380, 660}, {}, {"Handler.Ping"}, true},
        {"click with an argument", {120, 1150}, {120, 1150}, {}, {"Handler.Choose(3)"}, true},
        {"a button that is not interactable", {600, 1150}, {600, 1150}, {}, {}, true},
        {"released off the button", {360, 640}, {100, 900}, {}, {}, true},
        {"the play control behind the UI", {100, 900}, {360, 640}, {"Handler.A"}, {"Handler.A", "Handler.B"}, false},
        {"an image blocks the play control", {685, 95}, {685, 95}, {}, {}, true},
        {"a panel that is no raycast target does not", {100, 50}, {100, 50}, {"Handler.A"}, {"Handler.A", "Handler.B"}, false},
    };
    Boot();
    game->Tick(0.01f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared once per case and not between press and release, so the list named all includes
        // the calls of onDown.
        Journal().clear();
        Press(c.down.x, c.down.y);
        EXPECT_EQ(Calls(), c.onDown);
        EXPECT_EQ(game->ui.PointerOverUi(), c.overUi);
        game->Tick(0.01f);  // held
        EXPECT_EQ(Calls(), c.onDown);
        Release(c.up.x, c.up.y);
        EXPECT_EQ(Calls(), c.all);
        EXPECT_FALSE(game->ui.PointerOverUi());
        // The pressed flag must drop even when the release landed somewhere else, or the button
        // would stay drawn or treated as held.
        EXPECT_FALSE(Path("Canvas/Play")->widget->pressed);
    }
}

TEST_F(UiTest, APressAndReleaseWithinOneFrameStillClicks) {
    Boot();
    // Both events arrive in one Tick, so the pointer is already up when the frame looks at the
    // held state. The click and the A and B pair must come from the edges.
    for (Vec2 at : {Vec2{360, 640}, Vec2{100, 900}}) {
        game->input.QueuePointerDown(Input::kPrimary, at.x, at.y);
        game->input.QueuePointerUp(Input::kPrimary, at.x, at.y);
        game->Tick(0.01f);
    }
    EXPECT_EQ(Calls(), (Lines{"Handler.Ping", "Handler.A", "Handler.B"}));
}

// Whether a button may fire is decided again at the release. Play loses interactable and Level3
// becomes inactive while held, and neither Ping nor Choose is called.
TEST_F(UiTest, AButtonDisabledWhileHeldDoesNotFire) {
    Boot();
    Press(360, 640);
    Path("Canvas/Play")->widget->interactable = false;
    Release(360, 640);
    Press(120, 1150);
    Path("Canvas/Level3")->SetActive(false);
    Release(120, 1150);
    EXPECT_EQ(Calls(), Lines{});
}

TEST_F(UiTest, SetScrollClampsAndReportsChangesOnly) {
    Boot();
    Entity* list = Path("Canvas/List");
    struct Step {
        float to;
        float expected;
        bool reported;
    };
    // Each step starts from the position the one before it left. The value is clamped to 0..1
    // first and then compared: 5 becomes 1 and is reported as a change from 0.3, 2 also becomes 1
    // and stays silent, -1 becomes 0 and is reported.
    const Step steps[] = {{0.3f, 0.3f, true}, {0.3f, 0.3f, false}, {5, 1, true}, {2, 1, false}, {-1, 0, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.to);
        Journal().clear();
        game->ui.SetScroll(*game, *list, s.to);
        EXPECT_FLOAT_EQ(list->widget->scrollPosition, s.expected);
        EXPECT_EQ(Calls(), s.reported ? Lines{"Handler.C"} : Lines{});
    }
}

using InputTest = EngineTest;

TEST_F(InputTest, EdgesLastOneFrameAndHeldStatesPersist) {
    Boot();
    TestProbe* reader = MakeProbe("Reader");
    std::string seen;
    reader->onUpdate = [&](TestProbe& self) {
        const Input& in = self.GetGame().input;
        // Spells a state as letters: d for the down edge, h for held, u for the up edge, and a
        // dash when none is set. A fresh press reads dh.
        auto state = [](bool d, bool h, bool u) {
            std::string s = std::string(d ? "d" : "") + (h ? "h" : "") + (u ? "u" : "");
            return s.empty() ? std::string("-") : s;
        };
        seen = "P:" + state(in.GetPointerDown(Input::kPrimary), in.GetPointer(Input::kPrimary), in.GetPointerUp(Input::kPrimary)) +
               " S:" + state(in.GetPointerDown(Input::kSecondary), in.GetPointer(Input::kSecondary), in.GetPointerUp(Input::kSecondary)) +
               " K:" + state(in.GetKeyDown(Key::Escape), in.GetKey(Key::Escape), in.GetKeyUp(Key::Escape)) +
               " @" + std::to_string(static_cast<int>(in.PointerPosition().x)) + "," +
               std::to_string(static_cast<int>(in.PointerPosition().y));
    };
    struct Step {
        std::function<void(Input&)> queue;
        const char* expected;
    };
    // The steps form one sequence, so inserting or reordering one changes what the later ones
    // expect. A second down on a held button or key gives no new edge, and an up on a button that
    // is not held gives none either, yet pointer events like these still move the position, to
    // (11, 21) and (9, 9). Key events leave it alone.
    const Step steps[] = {
        {[](Input& i) { i.QueuePointerDown(Input::kPrimary, 10, 20); }, "P:dh S:- K:- @10,20"},
        {[](Input&) {}, "P:h S:- K:- @10,20"},
        {[](Input& i) { i.QueuePointerDown(Input::kPrimary, 11, 21); }, "P:h S:- K:- @11,21"},
        {[](Input& i) { i.QueuePointerDown(Input::kSecondary, 50, 60); }, "P:h S:dh K:- @50,60"},
        {[](Input& i) { i.QueuePointerUp(Input::kPrimary, 30, 40); }, "P:u S:h K:- @30,40"},
        {[](Input& i) { i.QueuePointerMove(5, 6); }, "P:- S:h K:- @5,6"},
        {[](Input& i) {
             // Primary was released two steps earlier, so this is a new press. Down and up in one
             // frame set both edges while held is already false, hence du without h.
             i.QueuePointerUp(Input::kSecondary, 7, 8);
             i.QueuePointerDown(Input::kPrimary, 7, 8);
             i.QueuePointerUp(Input::kPrimary, 7, 8);
         },
         "P:du S:u K:- @7,8"},
        {[](Input& i) { i.QueuePointerUp(Input::kPrimary, 9, 9); }, "P:- S:- K:- @9,9"},
        {[](Input& i) { i.QueueKeyDown(Key::Escape); }, "P:- S:- K:dh @9,9"},
        {[](Input& i) { i.QueueKeyDown(Key::Escape); }, "P:- S:- K:h @9,9"},
        {[](Input& i) { i.QueueKeyUp(Key::Escape); }, "P:- S:- K:u @9,9"},
        {[](Input&) {}, "P:- S:- K:- @9,9"},
    };
    int frame = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(++frame);
        s.queue(game->input);
        game->Tick(0.01f);
        EXPECT_EQ(seen, s.expected);
    }

    // Keys are independent of each other; the wheel lasts one frame.
    game->input.QueueKeyDown(Key::A);
    // Wheel amounts queued for one frame add up, 2 + 0.5 = 2.5, and the next frame starts from 0
    // again.
    game->input.QueueWheel(2);
    game->input.QueueWheel(0.5f);
    // The starting values are the opposite of what is expected, so the checks fail if the callback
    // never runs.
    bool aDown = false, spaceHeld = true;
    float wheel = 0;
    reader->onUpdate = [&](TestProbe& self) {
        aDown = self.GetGame().input.GetKeyDown(Key::A);
        spaceHeld = self.GetGame().input.GetKey(Key::Space);
        wheel = self.GetGame().input.Wheel();
    };
    game->Tick(0.01f);
    EXPECT_TRUE(aDown);
    EXPECT_FALSE(spaceHeld);
    EXPECT_FLOAT_EQ(wheel, 2.5f);
    game->Tick(0.01f);
    EXPECT_FALSE(aDown);
    EXPECT_EQ(wheel, 0);
}

// A text field takes the keyboard when pressed: typed text up to its limit (control characters
// and broken UTF-8 left out), Backspace takes one character; Return or a press elsewhere ends
// the edit and tells the field's binding.
TEST_F(UiTest, ATextFieldTakesTypingWhilePressedLast) {
    // Replaces the Main written in SetUp and therefore has to come before Boot. Other has no
    // binding; it is there as a place to press outside the field.
    WriteScene("Main", R"([
      { "name": "Handler", "behaviours": [ { "type": "TestProbe" } ] },
      { "name": "Canvas", "widget": { "kind": "canvas" }, "children": [
        { "name": "Name", "widget": { "kind": "input", "rect": [100, 300, 400, 80], "characterLimit": 6,
            "onValueChanged": { "target": "Handler", "method": "Pong" } } },
        { "name": "Other", "widget": { "kind": "panel", "rect": [100, 600, 400, 80] } } ] } ])");
    Boot();
    Widget& w = *game->world.FindPath("Canvas/Name")->widget;
    auto type = [&](const std::string& text) {
        game->input.QueueText(text);
        game->Tick(0.01f);
    };
    type("lost");  // not pressed yet: nobody listens
    EXPECT_EQ(w.text, "");
    Press(300, 340);
    Release(300, 340);
    // Only the control character is left out here; the letters around it are kept.
    type("Al\x01i");
    EXPECT_EQ(w.text, "Ali");
    type("\xC3\xA9t\xC3");  // broken UTF-8: the whole piece is dropped
    EXPECT_EQ(w.text, "Ali");
    // Ali and three letters make six characters, the limit, so the exclamation marks are dropped.
    // The text is nine bytes long by then, so a limit counted in bytes would have cut it short.
    type("\xD8\xB9\xD9\x84\xDB\x8C!!");  // Persian letters count as one character each
    EXPECT_EQ(w.text, "Ali\xD8\xB9\xD9\x84\xDB\x8C");
    // Removes both bytes of the last letter, since taking one would leave broken UTF-8. Letting
    // the key go in the next frame deletes nothing more.
    game->input.QueueKeyDown(Key::Backspace);
    game->Tick(0.01f);
    game->input.QueueKeyUp(Key::Backspace);
    game->Tick(0.01f);
    EXPECT_EQ(w.text, "Ali\xD8\xB9\xD9\x84");
    // Typing and deleting call nothing; the binding is called when the edit ends.
    EXPECT_TRUE(Calls().empty());
    game->input.QueueKeyDown(Key::Return);
    game->Tick(0.01f);
    EXPECT_EQ(Calls(), (Lines{"Handler.Pong"}));
    type("x");  // the edit has ended
    EXPECT_EQ(w.text, "Ali\xD8\xB9\xD9\x84");
    Press(300, 340);
    Release(300, 340);
    // The second Pong comes although nothing was typed after the field was pressed again: ending
    // an edit is reported whether or not the text changed.
    Press(300, 640);  // a press elsewhere ends it too
    EXPECT_EQ(Calls(), (Lines{"Handler.Pong", "Handler.Pong"}));
    type("y");
    EXPECT_EQ(w.text, "Ali\xD8\xB9\xD9\x84");
}
