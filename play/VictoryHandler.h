#pragma once
// The victory celebration: one of its cameras, chosen at random, shows it.

#include <vector>

#include "platform/Behaviour.h"

class VictoryHandler : public Behaviour {
public:
    std::vector<EntityRef> Cam;

    const char* TypeName() const override { return "VictoryHandler"; }
    void Fields(FieldVisitor& v) override { v.Field("Cam", Cam); }
    void OnEnable() override;
};
