#pragma once
// Keeps the aim arrow on the ball, pointed at the aim target, and starts its charge animation.

#include "platform/Behaviour.h"

class ArrowHandler : public Behaviour {
public:
    EntityRef Target;
    EntityRef Ball;
    EntityRef Arrow;
    EntityRef GateCenter;
    EntityRef CamHelper;

    ArrowHandler();
    const char* TypeName() const override { return "ArrowHandler"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void FixedUpdate() override;

    void ArrowTurnOn();
    void ArrowTurnOff();
    void ArrowFixForShoot();

private:
    void FaceGate();
};
