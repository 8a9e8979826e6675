/*
 * Turns a JSON value into a typed one in two steps: Text gives the scalar's text, then IntText,
 * BoolText, FloatText or DateText trims and checks it. Int, Bool, Float and Date join the two
 * steps, so they fail on null, arrays and objects. These readers write their result only after the
 * last check, so a default set by the caller survives a failure.
 */
#include "net/Wire.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace wire {

// The false argument makes the parser return a discarded value instead of throwing. That value
// replaces what out held, so out has no use after a false result.
bool Parse(const std::string& body, json& out) {
    out = json::parse(body, nullptr, false);
    return !out.is_discarded();
}

static std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

bool Text(const json& v, std::string& out) {
    if (v.is_string()) {
        out = v.get<std::string>();
    } else if (v.is_boolean()) {
        out = v.get<bool>() ? "True" : "False";
    } else if (v.is_number()) {
        // A float keeps its decimal point: 5.0 becomes "5.0", which Float takes and Int refuses.
        out = v.dump();
    } else {
        return false;
    }
    return true;
}

bool IntText(const std::string& raw, int& out) {
    std::string t = Trim(raw);
    if (t.empty()) return false;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i == t.size()) return false;
    long long value = 0;
    for (; i < t.size(); i++) {
        if (t[i] < '0' || t[i] > '9') return false;
        value = value * 10 + (t[i] - '0');
        // Stops a long run of digits before value can overflow. The limit is one above the largest
        // int so that -2147483648 gets through; the test after the sign refuses +2147483648.
        if (value > 2147483648LL) return false;
    }
    if (t[0] == '-') value = -value;
    if (value > 2147483647LL || value < -2147483648LL) return false;
    out = static_cast<int>(value);
    return true;
}

bool BoolText(const std::string& raw, bool& out) {
    std::string t = Trim(raw);
    std::string lower;
    for (char c : t) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true") {
        out = true;
    } else if (lower == "false") {
        out = false;
    } else {
        return false;
    }
    return true;
}

bool FloatText(const std::string& raw, float& out) {
    std::string t = Trim(raw);
    if (t.empty()) return false;
    for (char c : t) {
        // strtod alone would also take "nan", "inf" and hexadecimal such as "0x1F".
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    }
    // strtod sets errno on a range error but does not clear it, so an old ERANGE would fail good
    // input.
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(t.c_str(), &end);  // the process keeps the "C" numeric locale
    // An end short of the text's end means leftovers, as in "1-2". The bound lies just under the
    // largest float, which keeps the cast in range.
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(d) || std::fabs(d) > 3.4e38) return false;
    out = static_cast<float>(d);
    return true;
}

// "yyyy-MM-dd[T| ]HH:mm:ss[.fraction][Z|±hh:mm|±hhmm]"; a date alone means midnight.
bool DateText(const std::string& raw, DateTime& out) {
    std::string t = Trim(raw);
    auto digits = [&](size_t at, size_t n, int& v) {
        if (at + n > t.size()) return false;
        v = 0;
        for (size_t i = at; i < at + n; i++) {
            if (t[i] < '0' || t[i] > '9') return false;
            v = v * 10 + (t[i] - '0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, s = 0;
    // The length test must come before t[4] and t[7] are read; digits checks its own range.
    if (!digits(0, 4, y) || t.size() < 10 || t[4] != '-' || !digits(5, 2, mo) || t[7] != '-' || !digits(8, 2, d)) {
        return false;
    }
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > 31) return false;
    size_t at = 10;
    int64_t micros = 0;
    if (at < t.size()) {
        if ((t[at] != 'T' && t[at] != ' ') || !digits(at + 1, 2, h) || t.size() < at + 9 || t[at + 3] != ':' ||
            !digits(at + 4, 2, mi) || t[at + 6] != ':' || !digits(at + 7, 2, s)) {
            return false;
        }
        if (h > 23 || mi > 59 || s > 59) return false;
        at += 9;
        if (at < t.size() && t[at] == '.') {
            at++;
            // Each digit is worth a tenth of the one before: ".25" adds 200000 and 50000. After
            // six digits scale is 0, so further ones are passed over without effect.
            int64_t scale = 100000;
            size_t start = at;
            while (at < t.size() && t[at] >= '0' && t[at] <= '9') {
                micros += (t[at] - '0') * scale;
                scale /= 10;
                at++;
            }
            if (at == start) return false;
        }
    }
    DateTime local = DateTime::FromCivil(y, mo, d, h, mi, s);
    local.micros += micros;
    if (at == t.size()) {
        out = local;
        return true;
    }
    int offsetMinutes = 0;
    if (t[at] == 'Z' && at + 1 == t.size()) {
        offsetMinutes = 0;
    } else if (t[at] == '+' || t[at] == '-') {
        int oh, om;
        if (!digits(at + 1, 2, oh)) return false;
        size_t m = at + 3;
        if (m < t.size() && t[m] == ':') m++;
        if (!digits(m, 2, om) || m + 2 != t.size() || oh > 23 || om > 59) return false;
        // "+03:30" gives 210 minutes, subtracted below: 12:00 there is 08:30 UTC.
        offsetMinutes = (oh * 60 + om) * (t[at] == '-' ? -1 : 1);
    } else {
        return false;
    }
    // To UTC, then to the device's zone.
    DateTime utc = local.AddSeconds(-offsetMinutes * 60.0);
    const DateTime epoch = DateTime::FromCivil(1970, 1, 1);
    double secs = utc.SecondsSince(epoch);
    // localtime_r takes whole seconds, so the fraction is dropped here and added back to dev.
    // Rounding down keeps that right before 1970: -0.5 becomes -1, plus half a second.
    std::time_t whole = static_cast<std::time_t>(std::floor(secs));
    std::tm tm{};
    if (!localtime_r(&whole, &tm)) return false;
    DateTime dev = DateTime::FromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    dev.micros += micros;
    out = dev;
    return true;
}

bool Int(const json& v, int& out) {
    std::string t;
    return Text(v, t) && IntText(t, out);
}
bool Bool(const json& v, bool& out) {
    std::string t;
    return Text(v, t) && BoolText(t, out);
}
bool Float(const json& v, float& out) {
    std::string t;
    return Text(v, t) && FloatText(t, out);
}
bool Date(const json& v, DateTime& out) {
    std::string t;
    return Text(v, t) && DateText(t, out);
}

// The pointer leads into o and is good only while o lives unchanged. A field present with a JSON
// null gives a pointer to that null, not nullptr.
const json* Field(const json& o, const char* f) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(f);
    return it == o.end() ? nullptr : &*it;
}

std::string Dump(const ojson& body) { return body.dump(-1, ' ', false, ojson::error_handler_t::replace); }

}  // namespace wire
