#pragma once
// A waiting cover that hides itself after 20 seconds of game time, in case no answer ever
// clears it.

#include "platform/Behaviour.h"

class LoadingHandler : public Behaviour {
public:
    static constexpr float kTimeout = 20;

    float time = kTimeout;

    const char* TypeName() const override { return "LoadingHandler"; }
    void Fields(FieldVisitor& v) override { v.Field("time", time); }
    void OnEnable() override { time = kTimeout; }
    void Update() override;
};
