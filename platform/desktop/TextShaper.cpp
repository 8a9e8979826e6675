/*
 * Turns UTF-8 text into lines of positioned glyphs using two font slots, one Latin and one Arabic.
 * Init must succeed first; until then shaping returns empty lines. Shape handles a single line,
 * while Layout splits paragraphs, tries ever longer pieces and caches the outcome. Both go through
 * ShapeRange, which finds bidi levels, picks a font for each character, groups runs, puts them in
 * visual order and shapes them with HarfBuzz.
 */
#include "platform/desktop/TextShaper.h"

#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

// In order of preference: the first file that opens is used, so bold faces come before regular
// ones.
static const char* kLatinFonts[] = {
    "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
};
static const char* kArabicFonts[] = {
    "/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
    "/usr/share/fonts/truetype/farsiweb/nazlib.ttf",
    "/usr/share/fonts/truetype/farsiweb/homa.ttf",
};

// Released in reverse order of creation: the HarfBuzz font holds a reference to its FreeType face,
// and the faces belong to the library.
TextShaper::~TextShaper() {
    for (int i = 0; i < 2; i++) {
        if (hbFonts[i]) hb_font_destroy(hbFonts[i]);
        if (faces[i]) FT_Done_Face(faces[i]);
    }
    if (library) FT_Done_FreeType(library);
}

bool TextShaper::Init(Log* log) {
    if (!library && FT_Init_FreeType(&library) != 0) {
        if (log) log->Error("text: FreeType did not start; no text is drawn");
        return false;
    }
    auto open = [this](const char* const* paths, size_t n, int slot) {
        for (size_t i = 0; i < n && !faces[slot]; i++) {
            // A failed open leaves the slot null, which keeps the loop trying the next path.
            if (FT_New_Face(library, paths[i], 0, &faces[slot]) != 0) faces[slot] = nullptr;
        }
        if (!faces[slot]) return;
        hb_face_t* face = hb_ft_face_create_referenced(faces[slot]);
        hbFonts[slot] = hb_font_create(face);
        // The HarfBuzz font keeps its own reference to the face, so ours is dropped here.
        hb_face_destroy(face);
        int upem = static_cast<int>(faces[slot]->units_per_EM);
        // With the scale equal to the units per em, HarfBuzz answers in font units, and ShapeRange
        // divides by the same number: an advance of 600 in a 1000-unit font is 0.6 em.
        hb_font_set_scale(hbFonts[slot], upem, upem);
    };
    open(kLatinFonts, std::size(kLatinFonts), kLatin);
    open(kArabicFonts, std::size(kArabicFonts), kArabic);
    if (!Ready()) {
        if (log) log->Error("text: no font found (fonts-noto-core or fonts-dejavu); no text is drawn");
        return false;
    }
    if (log && (!faces[kLatin] || !faces[kArabic])) log->Info("text: one of the Latin and Persian fonts is missing; the other stands in");
    return true;
}

// FreeType returns glyph index 0 for a character the font lacks.
bool TextShaper::Covers(int font, char32_t c) const { return faces[font] && FT_Get_Char_Index(faces[font], c) != 0; }

// -1: the character takes the font of its neighbours (spaces, punctuation, digits).
int TextShaper::FontFor(char32_t c) const {
    hb_script_t s = hb_unicode_script(hb_unicode_funcs_get_default(), c);
    if (s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN) return -1;
    if (s == HB_SCRIPT_ARABIC) return faces[kArabic] ? kArabic : kLatin;
    // Other scripts prefer the Latin font and go to the Arabic one only when it alone has the
    // character, or when there is no Latin font.
    if (Covers(kLatin, c) || !Covers(kArabic, c)) return faces[kLatin] ? kLatin : kArabic;
    return kArabic;
}

static std::u32string ToUtf32(const std::string& s) {
    // UTF-8 has at least one byte per character, so the byte count is room enough; the string is
    // then cut to the number decoded. Eight bytes of Arabic letters become four characters.
    std::u32string out(s.size() + 1, 0);
    FriBidiStrIndex n = fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, s.data(), static_cast<FriBidiStrIndex>(s.size()),
                                                   reinterpret_cast<FriBidiChar*>(out.data()));
    out.resize(static_cast<size_t>(std::max(0, n)));
    return out;
}

ShapedLine TextShaper::Shape(const std::string& utf8, bool rightToLeft) {
    std::u32string text = ToUtf32(utf8);
    return ShapeRange(text, 0, text.size(), rightToLeft);
}

ShapedLine TextShaper::ShapeRange(const std::u32string& text, size_t start, size_t end, bool rightToLeft) {
    ShapedLine line;
    // An empty range gives a line with no glyphs and zero width, ascent and descent, which is what
    // Layout stores for a blank line.
    if (!Ready() || end <= start) return line;
    const int n = static_cast<int>(end - start);
    const FriBidiChar* str = reinterpret_cast<const FriBidiChar*>(text.data() + start);
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n);
    fribidi_get_bidi_types(str, n, types.data());
    fribidi_get_bracket_types(str, n, types.data(), brackets.data());
    FriBidiParType base = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_ON;
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data())) {
        // If FriBidi fails, the text is treated as plain left to right.
        std::fill(levels.begin(), levels.end(), 0);
    }

    // Fonts by character; neutrals follow the character before them (or after, at the start).
    std::vector<int> font(n, -1);
    for (int i = 0; i < n; i++) font[i] = FontFor(text[start + i]);
    int last = -1;
    for (int i = 0; i < n; i++) {
        if (font[i] >= 0) last = font[i];
        else if (last >= 0) font[i] = last;
    }
    // The backward pass only has neutrals at the start left to fill. Text made of neutrals alone,
    // such as "12:30", takes this default font.
    last = faces[kLatin] ? kLatin : kArabic;
    for (int i = n - 1; i >= 0; i--) {
        if (font[i] >= 0) last = font[i];
        else font[i] = last;
    }
    for (int i = 0; i < n; i++) {
        // The slots are 0 and 1, so 1 - font is the other one. A character moves there if only
        // that font has it, or if its own slot is empty; one font is present because Ready was
        // checked above.
        if (!Covers(font[i], text[start + i]) && Covers(1 - font[i], text[start + i])) font[i] = 1 - font[i];
        if (!faces[font[i]]) font[i] = 1 - font[i];
    }

    struct Run {
        int begin, end, level, font;
    };
    std::vector<Run> runs;
    for (int i = 0; i < n; i++) {
        // A run is a stretch with one level and one font, since HarfBuzz shapes with a single
        // direction and font at a time.
        if (runs.empty() || runs.back().level != levels[i] || runs.back().font != font[i]) runs.push_back({i, i + 1, levels[i], font[i]});
        else runs.back().end = i + 1;
    }
    // Visual order: from the highest level down to the lowest odd one, reverse every stretch
    // of runs at that level or above.
    int maxLevel = 0, minOdd = 255;
    for (const Run& r : runs) {
        maxLevel = std::max(maxLevel, r.level);
        if (r.level % 2) minOdd = std::min(minOdd, r.level);
    }
    // Runs A, B, C, D with levels 0, 1, 2, 1: level 2 reverses C alone, level 1 reverses B C D,
    // giving A D C B. Without an odd level minOdd stays 255 and the order is kept.
    for (int lev = maxLevel; lev >= minOdd && lev > 0; lev--) {
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].level < lev) {
                i++;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && runs[j].level >= lev) j++;
            std::reverse(runs.begin() + static_cast<long>(i), runs.begin() + static_cast<long>(j));
            i = j;
        }
    }

    float pen = 0;
    hb_buffer_t* buf = hb_buffer_create();
    for (const Run& r : runs) {
        FT_Face face = faces[r.font];
        float em = 1.0f / static_cast<float>(face->units_per_EM);
        line.ascent = std::max(line.ascent, face->ascender * em);
        // FreeType's descender is normally negative, below the baseline, so it is negated. The
        // line takes the largest extents of the fonts it uses.
        line.descent = std::max(line.descent, -face->descender * em);
        hb_buffer_clear_contents(buf);
        // the whole line as context, so letters join across run edges
        hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(str), n, static_cast<unsigned>(r.begin),
                            r.end - r.begin);
        // Set before the guess below, which fills in only the properties still unset. For
        // right-to-left runs HarfBuzz returns glyphs already in visual order, so the pen moves
        // rightwards in both cases.
        hb_buffer_set_direction(buf, r.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        if (r.font == kArabic) {
            hb_buffer_set_script(buf, HB_SCRIPT_ARABIC);
            hb_buffer_set_language(buf, hb_language_from_string("fa", -1));
        } else {
            hb_buffer_guess_segment_properties(buf);
        }
        hb_shape(hbFonts[r.font], buf, nullptr, 0);
        unsigned count = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
        for (unsigned g = 0; g < count; g++) {
            ShapedGlyph sg;
            sg.font = r.font;
            sg.glyph = info[g].codepoint;
            // HarfBuzz counts clusters from the start of this range; adding start makes them
            // indices into the whole text.
            sg.cluster = static_cast<int>(start + info[g].cluster);
            // Offsets shift only this glyph, as for marks above a letter, while the advance moves
            // the pen for the next.
            sg.x = pen + pos[g].x_offset * em;
            sg.y = pos[g].y_offset * em;
            pen += pos[g].x_advance * em;
            line.glyphs.push_back(sg);
        }
    }
    hb_buffer_destroy(buf);
    line.width = pen;
    if (line.ascent == 0) {
        FT_Face f = Face(kLatin);
        line.ascent = f->ascender / static_cast<float>(f->units_per_EM);
        line.descent = -f->descender / static_cast<float>(f->units_per_EM);
    }
    return line;
}

const std::vector<ShapedLine>& TextShaper::Layout(const std::string& utf8, bool rightToLeft, float maxWidth) {
    // The width enters the key in hundredths of an em, so 12.341 and 12.344 share the lines of
    // whichever was asked for first.
    std::string key = utf8 + (rightToLeft ? "\x1fR" : "\x1fL") + std::to_string(std::lround(maxWidth * 100));
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // Clearing drops every stored layout, so a returned reference must not be kept across later
    // Layout calls.
    if (cache.size() > 1024) cache.clear();
    std::vector<ShapedLine>& lines = cache[key];

    std::u32string text = ToUtf32(utf8);
    size_t para = 0;
    // The test is <= so that empty text gives one blank line, and "a\n" gives "a" and a blank one.
    while (para <= text.size()) {
        size_t paraEnd = text.find(U'\n', para);
        if (paraEnd == std::u32string::npos) paraEnd = text.size();
        size_t lineStart = para;
        while (true) {
            // grow the line word by word while it fits
            size_t end = lineStart, fitEnd = lineStart;
            ShapedLine fit;
            while (end < paraEnd) {
                // Searching from end + 1 steps over the space at which the previous trial stopped.
                size_t next = text.find(U' ', end + 1);
                if (next == std::u32string::npos || next > paraEnd) next = paraEnd;
                // The whole line is shaped again for each added word, because joining and run
                // order depend on its neighbours.
                ShapedLine trial = ShapeRange(text, lineStart, next, rightToLeft);
                // The first word is taken even if it is too wide, so each pass moves forward. A
                // maxWidth of 0 or less turns wrapping off.
                if (fitEnd > lineStart && maxWidth > 0 && trial.width > maxWidth) break;
                fit = std::move(trial);
                fitEnd = next;
                end = next;
            }
            if (fitEnd == lineStart) fit = ShapeRange(text, lineStart, paraEnd, rightToLeft);
            lines.push_back(std::move(fit));
            if (fitEnd >= paraEnd) break;
            lineStart = fitEnd;
            while (lineStart < paraEnd && text[lineStart] == U' ') lineStart++;
            // Only spaces were left, so they do not make another line.
            if (lineStart >= paraEnd) break;
        }
        para = paraEnd + 1;
    }
    return lines;
}
