#pragma once
// Reading and writing the backend's JSON. Every scalar of an answer is read through its text
// form (a string gives its content, a number its decimal text, a boolean "True" or "False"),
// so the backend may send numbers and booleans as JSON values or as texts alike. Each reader
// returns false, leaving out untouched, when the value cannot be read.

#include <string>

#include <nlohmann/json.hpp>

#include "platform/Time.h"

namespace wire {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

// Parses a body; false for anything that is not JSON (never throws).
bool Parse(const std::string& body, json& out);

bool Text(const json& v, std::string& out);
bool Int(const json& v, int& out);  // decimal text into 32 bits
bool Bool(const json& v, bool& out);  // "true" or "false", any letter case
bool Float(const json& v, float& out);  // decimal text, "." as separator
bool Date(const json& v, DateTime& out);  // a zone designator converts to local time

bool IntText(const std::string& text, int& out);
bool BoolText(const std::string& text, bool& out);
bool FloatText(const std::string& text, float& out);
bool DateText(const std::string& text, DateTime& out);

// Field f of object o, or null when o is no object or lacks it.
const json* Field(const json& o, const char* f);

// A body: compact, keys in insertion order, invalid UTF-8 replaced rather than thrown on.
std::string Dump(const ojson& body);

}  // namespace wire
