#pragma once
// Hides its entity a set time after it is shown (captions, flashes).

#include "platform/Behaviour.h"

class HideAfter : public Behaviour {
public:
    float seconds = 1;

    HideAfter();
    const char* TypeName() const override { return "HideAfter"; }
    void Fields(FieldVisitor& v) override { v.Field("seconds", seconds); }
    void OnEnable() override;
};
