// Shaping and bidi: glyph runs come out in visual order, Persian right to left with its
// digits left to right, and long text wraps between words.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/desktop/TextShaper.h"

class TextShaperTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!shaper.Init(nullptr)) GTEST_SKIP() << "no fonts installed";
    }
    // Clusters from left to right, one per character cluster.
    static std::vector<int> VisualClusters(const ShapedLine& line) {
        std::vector<ShapedGlyph> g = line.glyphs;
        std::stable_sort(g.begin(), g.end(), [](const ShapedGlyph& a, const ShapedGlyph& b) { return a.x < b.x; });
        std::vector<int> out;
        for (const ShapedGlyph& s : g) {
            if (out.empty() || out.back() != s.cluster) out.push_back(s.cluster);
        }
        return out;
    }
    TextShaper shaper;
};

TEST_F(TextShaperTest, PersianRunsRightToLeftAndItsDigitsLeftToRight) {
    // characters: ج ا م _ ح ذ ف ی _ ۱ ۴ ۰ ۳  (0..12)
    ShapedLine line = shaper.Shape("جام حذفی ۱۴۰۳", true);
    std::vector<int> order = VisualClusters(line);
    ASSERT_FALSE(order.empty());
    std::vector<int> digits, letters;
    for (int c : order) (c >= 9 ? digits : letters).push_back(c);
    EXPECT_EQ(digits, (std::vector<int>{9, 10, 11, 12})) << "the number reads left to right";
    EXPECT_TRUE(std::is_sorted(letters.rbegin(), letters.rend())) << "the words read right to left";
    EXPECT_EQ(order.back(), 0) << "the first letter is rightmost";
    EXPECT_GE(order.front(), 9) << "the number, last in the text, is leftmost";
    for (const ShapedGlyph& g : line.glyphs) EXPECT_EQ(g.font, TextShaper::kArabic);
    EXPECT_GT(line.width, 3.0f);

    // with no flag the first strong letter still makes the paragraph right to left
    EXPECT_EQ(VisualClusters(shaper.Shape("جام حذفی ۱۴۰۳", false)), order);
}

TEST_F(TextShaperTest, LatinRunsLeftToRightAndMixedTextKeepsEachRunsDirection) {
    std::vector<int> latin = VisualClusters(shaper.Shape("Level 12", false));
    EXPECT_TRUE(std::is_sorted(latin.begin(), latin.end()));
    EXPECT_EQ(latin.size(), 8u);

    // an English word inside Persian: the word stays left to right, the Persian around it
    // right to left: "سطح GOAL یک" is 0-2 Persian, 4-7 Latin, 9-10 Persian
    std::vector<int> mixed = VisualClusters(shaper.Shape("سطح GOAL یک", true));
    std::vector<int> word;
    for (int c : mixed) {
        if (c >= 4 && c <= 7) word.push_back(c);
    }
    EXPECT_EQ(word, (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(mixed.back(), 0);
    EXPECT_GE(mixed.front(), 9);
}

TEST_F(TextShaperTest, LongTextWrapsBetweenWords) {
    const std::vector<ShapedLine>& one = shaper.Layout("Kick the ball into the goal", false, 0);
    ASSERT_EQ(one.size(), 1u);
    float full = one[0].width;
    const std::vector<ShapedLine>& lines = shaper.Layout("Kick the ball into the goal", false, full * 0.55f);
    ASSERT_EQ(lines.size(), 2u);
    for (const ShapedLine& l : lines) EXPECT_LE(l.width, full * 0.55f);
    EXPECT_EQ(shaper.Layout("one\ntwo", false, 0).size(), 2u) << "a newline breaks";
    EXPECT_EQ(shaper.Layout("Unbreakable", false, 0.5f).size(), 1u) << "a word wider than the line stands alone";
}
