#pragma once
// The in-level connection banner: shown exactly while the device reports no internet, checked
// every frame.

#include "platform/Behaviour.h"

class CheckConnection : public Behaviour {
public:
    float internetlosttime = 0;
    bool internetconnection = true;

    const char* TypeName() const override { return "CheckConnection"; }
    void Fields(FieldVisitor& v) override;
    void Update() override;
};
