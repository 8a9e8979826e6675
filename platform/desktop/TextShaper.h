#pragma once
// Text to positioned glyphs: FriBidi resolves the paragraph's levels, the levels make runs in
// visual order, HarfBuzz shapes each run (Arabic script and Persian language for Arabic runs)
// and FreeType supplies the fonts. Positions are in ems so one shaping serves every size.

#include <map>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

struct hb_font_t;
class Log;

struct ShapedGlyph {
    int font = 0;         // TextShaper::kLatin or kArabic
    unsigned glyph = 0;   // glyph index in that font
    float x = 0, y = 0;   // pen position of the glyph, ems, y up
    int cluster = 0;      // index of its first character in the text (in characters, not bytes)
};

struct ShapedLine {
    std::vector<ShapedGlyph> glyphs;  // left to right on the screen
    float width = 0;                  // ems
    float ascent = 0, descent = 0;    // ems above and below the baseline
};

class TextShaper {
public:
    static constexpr int kLatin = 0;
    static constexpr int kArabic = 1;

    TextShaper() = default;
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    // Finds the fonts among known system paths. False, with one log line, when there is none:
    // text then draws as nothing.
    bool Init(Log* log);
    bool Ready() const { return faces[kLatin] || faces[kArabic]; }
    FT_Face Face(int font) const { return faces[font] ? faces[font] : faces[1 - font]; }

    // One line, no wrapping. rightToLeft forces a right-to-left paragraph; otherwise the first
    // strong character decides.
    ShapedLine Shape(const std::string& utf8, bool rightToLeft);
    // Lines no wider than maxWidth ems, broken between words (a word wider than that stands
    // alone); '\n' breaks too. Cached.
    const std::vector<ShapedLine>& Layout(const std::string& utf8, bool rightToLeft, float maxWidth);

private:
    ShapedLine ShapeRange(const std::u32string& text, size_t start, size_t end, bool rightToLeft);
    int FontFor(char32_t c) const;
    bool Covers(int font, char32_t c) const;

    FT_Library library = nullptr;
    FT_Face faces[2] = {nullptr, nullptr};
    hb_font_t* hbFonts[2] = {nullptr, nullptr};
    std::map<std::string, std::vector<ShapedLine>> cache;
};
