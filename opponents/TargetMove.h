#pragma once
// The aim target's sideways sweep between two limits around its start; the shot controller
// disables it to freeze the aim at the press.

#include "platform/Behaviour.h"

class TargetMove : public Behaviour {
public:
    bool SwitchStateM = false;
    float LimitMove = 0;
    float InstancePos = 0;
    float MoveSpeed = 0;

    const char* TypeName() const override { return "TargetMove"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void FixedUpdate() override;
};
