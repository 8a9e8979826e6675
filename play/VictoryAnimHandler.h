#pragma once
// Picks one of the three celebrations; a tap skips the rest of it.

#include "platform/Behaviour.h"

class VictoryAnimHandler : public Behaviour {
public:
    EntityRef SceneHandler;

    const char* TypeName() const override { return "VictoryAnimHandler"; }
    void Fields(FieldVisitor& v) override { v.Field("SceneHandler", SceneHandler); }
    void Start() override;
    void Update() override;
};
