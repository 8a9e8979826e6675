#pragma once
// The goalkeeper: runs out at a ball dribbled into the goal-centre marker's sphere and slides
// into a tackle, or, once a shot is kicked, plays one dive or save chosen from the aim offset.
// The dives are motions of the figure; its colliders (tag "GK") decide whether the ball is
// stopped.

#include "platform/Behaviour.h"

class AiGkHandler : public Behaviour {
public:
    EntityRef Ball;
    float i = 0;  // x of the goal centre - x of the aim target, -9..9
    bool run = false;
    bool groundShoot = false;
    float runSpeed = 0;
    float startLongJump = 0;
    float startShortJump = 0;

    const char* TypeName() const override { return "AiGkHandler"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Entity& other) override;

    void GkAct();
    void GkActPenalty();

    // The animation parameter GkAct sets for the current i, groundShoot and run.
    const char* ChooseDive() const;
};
