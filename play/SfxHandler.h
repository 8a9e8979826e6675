#pragma once
// A one-shot sound: plays one of its sounds at random and removes its entity after a while.

#include <vector>

#include "platform/Behaviour.h"

class SfxHandler : public Behaviour {
public:
    std::vector<EntityRef> sfx;
    float timer = 2;

    const char* TypeName() const override { return "SfxHandler"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
};
