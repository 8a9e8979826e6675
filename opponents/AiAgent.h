#pragma once
// One defender: a chaser that runs at the ball and tackles or attacks it, or a wall member that
// may jump when the ball arrives. Every defender keeps facing the ball until it commits.

#include "platform/Behaviour.h"

class AiAgent : public Behaviour {
public:
    EntityRef Ball;
    float speed = 0;
    bool tackleMode = false;
    bool attackMode = false;
    bool wallDefence = false;
    bool run = false;
    bool tackle = false;
    bool attack = false;
    bool wdNotLook = false;

    AiAgent();
    const char* TypeName() const override { return "AiAgent"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Entity& other) override;

    void DefenceStart();
    void WallDefenceAct();
    void SetOffWallDefence();
};
