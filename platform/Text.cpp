/*
 * Decodes UTF-8 one sequence at a time, so that validation and terminal escaping share one
 * definition of what is well formed. Both callers step through the text by the length the decoder
 * returns and treat 0 as a bad byte.
 */
#include "platform/Text.h"

#include <cstdint>
#include <cstdio>

// Length of the UTF-8 sequence at text[at] and its code point; 0 when it is not well formed.
static size_t Utf8Sequence(std::string_view text, size_t at, uint32_t& code) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    size_t length;
    uint32_t min;
    if (c < 0x80) {
        code = c;
        return 1;
    } else if ((c & 0xe0) == 0xc0) {
        length = 2, min = 0x80, code = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
        length = 3, min = 0x800, code = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
        length = 4, min = 0x10000, code = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is rejected before its missing bytes are read.
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; i++) {
        unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xc0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3f);
    }
    // The minimum catches overlong forms: C1 BF decodes to 0x7F, which is below the 0x80 a
    // two-byte form must reach.
    if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return length;
}

bool IsValidUtf8(std::string_view text) {
    uint32_t code;
    for (size_t at = 0; at < text.size();) {
        size_t n = Utf8Sequence(text, at, code);
        if (n == 0) return false;
        at += n;
    }
    return true;
}

std::string EscapeForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    uint32_t code;
    for (size_t at = 0; at < text.size();) {
        size_t n = Utf8Sequence(text, at, code);
        bool control = n == 0 || code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0);
        if (!control) {
            out.append(text.substr(at, n));
            at += n;
            continue;
        }
        // A malformed sequence gives up just one byte, and decoding resumes at the next. A valid
        // C1 control has both bytes escaped: U+0085 becomes \xc2\x85.
        if (n == 0) n = 1;
        for (size_t i = 0; i < n; i++) {
            unsigned char c = static_cast<unsigned char>(text[at + i]);
            char buf[8];
            if (c == '\n') out += "\\n";
            else if (c == '\r') out += "\\r";
            else if (c == '\t') out += "\\t";
            else {
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
                out += buf;
            }
        }
        at += n;
    }
    return out;
}
