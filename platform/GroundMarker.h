#pragma once
// A ring on the grass under its parent (the ball): it stays flat and does not spin, and fades
// out while the ball is in the air.

#include "platform/Behaviour.h"

class GroundMarker : public Behaviour {
public:
    float height = 0.03f;   // above the ground
    float showBelow = 1.2f; // drawn only while the parent is this low

    const char* TypeName() const override { return "GroundMarker"; }
    void Fields(FieldVisitor& v) override;
    void Update() override;
};
