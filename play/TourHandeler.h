#pragma once
// One difficulty band of a Tournament run: the goal counts it covers and the pool it draws from.

#include "platform/Fields.h"

struct TourHandeler {
    int StartLevel = 0;  // lowest goal count of the band, inclusive
    int EndLevel = 0;    // highest goal count of the band, inclusive
    int difficulti = 1;  // 1 easy, 2 medium, 3 hard

    void Fields(FieldVisitor& v) {
        v.Field("StartLevel", StartLevel);
        v.Field("EndLevel", EndLevel);
        v.Field("difficulti", difficulti);
    }
};
