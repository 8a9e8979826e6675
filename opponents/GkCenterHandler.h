#pragma once
// The goal-centre marker: keeps turning toward the ball until a shot is kicked, and sends the
// keeper out when the ball is dribbled into its trigger sphere.

#include "platform/Behaviour.h"

class GkCenterHandler : public Behaviour {
public:
    EntityRef Ball;
    bool shoot = false;
    EntityRef AiGkAgent;
    bool run = false;

    const char* TypeName() const override { return "GkCenterHandler"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(Entity& other) override;
};
