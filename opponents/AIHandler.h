#pragma once
// A defence zone: spawns its defender when the part starts and raises the alarm when the ball
// rolls into its trigger volume.

#include "platform/Behaviour.h"

class AIHandler : public Behaviour {
public:
    TemplateRef AiAgent;    // the chasing defender
    TemplateRef AiAgentWD;  // the wall defender
    float speed = 0;
    bool tackleMode = false;
    bool attackMode = false;
    bool wallDefence = false;
    EntityRef CurrentAgent;

    const char* TypeName() const override { return "AIHandler"; }
    void Fields(FieldVisitor& v) override;
    void Start() override;
    void OnTriggerEnter(Entity& other) override;
};
