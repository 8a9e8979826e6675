#pragma once
// A look-at point whose height follows the camera's distance along z.

#include "platform/Behaviour.h"

class LookAtHandler : public Behaviour {
public:
    float heightRate = 10;

    const char* TypeName() const override { return "LookAtHandler"; }
    void Fields(FieldVisitor& v) override { v.Field("heightRate", heightRate); }
    void FixedUpdate() override;
};
