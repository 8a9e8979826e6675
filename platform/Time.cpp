/*
 * Converts between calendar dates and a microsecond count, and advances the frame clock. Parse
 * checks the fields before FromCivil turns them into a count; ToString goes back through Civil.
 * BeginFrame moves scaled and real time on together, once per call.
 */
#include "platform/Time.h"

#include <cstdio>

// Days from 0001-01-01 of a proleptic Gregorian date (H. Hinnant's civil algorithms).
static int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day falls at the year's end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 0001-01-01 the shifted year is 0 and the day in the era is 306; the two constants differ
    // by 306 as well, so the result is 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 719162;  // shift epoch to 0001-01-01
}

static void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468 - 719162;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
    int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    int64_t secs = days * 86400 + hour * 3600 + minute * 60 + second;
    return {secs * 1000000};
}

void DateTime::Civil(int& year, int& month, int& day, int& hour, int& minute, int& second) const {
    // Division is rounded down, not toward zero, so times before the epoch keep a non-negative
    // time of day: -1 microsecond gives second -1, day -1 and 23:59:59.
    int64_t secs = micros >= 0 ? micros / 1000000 : (micros - 999999) / 1000000;
    int64_t days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
    int64_t rest = secs - days * 86400;
    CivilFromDays(days, year, month, day);
    hour = static_cast<int>(rest / 3600);
    minute = static_cast<int>(rest % 3600 / 60);
    second = static_cast<int>(rest % 60);
}

bool DateTime::Parse(const std::string& text, DateTime& out) {
    int y, mo, d, h, mi, s;
    char sep;
    int used = 0;
    // The %n count isn't part of the 7, and comparing it with the size rejects trailing text.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &sep, &h, &mi, &s, &used) != 7 ||
        used != static_cast<int>(text.size()) || (sep != ' ' && sep != 'T')) {
        return false;
    }
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0) {
        return false;
    }
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The table allows 29 days in February, so 1900-02-29 is refused by the leap test alone, while
    // 2000-02-29 passes.
    if (d > kDays[mo - 1] || (mo == 2 && d == 29 && !leap)) {
        return false;
    }
    out = FromCivil(y, mo, d, h, mi, s);
    return true;
}

std::string DateTime::ToString() const {
    int y, mo, d, h, mi, s;
    Civil(y, mo, d, h, mi, s);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return buf;
}

void Time::BeginFrame(float realDelta) {
    if (realDelta < 0) {
        realDelta = 0;
    }
    unscaledDeltaTime = realDelta;
    // At a timeScale of 0 the scaled time stands still while unscaledTime and localNow go on.
    deltaTime = realDelta * timeScale;
    unscaledTime += realDelta;
    time += deltaTime;
    localNow = localNow.AddSeconds(realDelta);
    frameCount++;
}
