#pragma once
// Removes its entity a set time after it starts (effects, one-shot sounds).

#include "platform/Behaviour.h"

class AutoDestroy : public Behaviour {
public:
    float seconds = 1;

    const char* TypeName() const override { return "AutoDestroy"; }
    void Fields(FieldVisitor& v) override { v.Field("seconds", seconds); }
    void Start() override;
};
