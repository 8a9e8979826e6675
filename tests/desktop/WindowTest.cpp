// The game area inside the window keeps the rendering resolution's aspect, centred with bars,
// and window points map into the game's screen pixels.

#include <gtest/gtest.h>

#include "platform/desktop/DesktopWindow.h"

TEST(GameAreaTest, FitsTheRenderAspectCentredWithBars) {
    struct Case {
        int dw, dh, rw, rh;
        GameArea expected;
    };
    const Case cases[] = {
        {450, 800, 720, 1280, {0, 0, 450, 800}},     // the same shape: no bars
        {800, 800, 720, 1280, {175, 0, 450, 800}},   // a square window: bars left and right
        {450, 1000, 720, 1280, {0, 100, 450, 800}},  // a tall window: bars above and below
        {1920, 1080, 720, 1280, {656, 0, 608, 1080}},
        {0, 0, 720, 1280, {0, 0, 1, 1}},             // minimised: nothing to draw into
    };
    for (const Case& c : cases) {
        GameArea a = DesktopWindow::FitArea(c.dw, c.dh, c.rw, c.rh);
        EXPECT_EQ(a.x, c.expected.x) << c.dw << "x" << c.dh;
        EXPECT_EQ(a.y, c.expected.y) << c.dw << "x" << c.dh;
        EXPECT_EQ(a.w, c.expected.w) << c.dw << "x" << c.dh;
        EXPECT_EQ(a.h, c.expected.h) << c.dw << "x" << c.dh;
    }
    GameArea a = DesktopWindow::FitArea(800, 800, 720, 1280);
    Vec2 p = DesktopWindow::ToScreen(a, 175 + 10, 20);
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.y, 20);
    EXPECT_LT(DesktopWindow::ToScreen(a, 100, 20).x, 0) << "a click on a bar lands off the screen";
}
