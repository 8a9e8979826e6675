#pragma once
// Checks and escapes for text that comes from outside the game (scripts, stored values,
// server answers) before it reaches a JSON writer or a terminal.

#include <string>
#include <string_view>

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or code points
// past U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Printable on a terminal: control characters (C0, DEL, C1) and bytes that are not UTF-8
// become \xNN (\n, \r, \t as themselves escaped); the rest is kept.
std::string EscapeForTerminal(std::string_view text);
