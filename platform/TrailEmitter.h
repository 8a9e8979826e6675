#pragma once
// Leaves a trail behind a moving entity: drops a copy of `Dot` (a short-lived effect) where it
// stands every `interval` seconds of game time, in the world rather than as its own child, so
// the dots stay where they were dropped.

#include "platform/Behaviour.h"

class TrailEmitter : public Behaviour {
public:
    TemplateRef Dot;
    float interval = 0.03f;
    float minStep = 0.2f;  // a resting ball leaves no heap of dots
    float wait = 0;
    Vec3 last;
    bool dropped = false;

    const char* TypeName() const override { return "TrailEmitter"; }
    void Fields(FieldVisitor& v) override;
    void Update() override;
};
