#pragma once
// An obstacle's voice: a sound each time the ball hits it.

#include "platform/Behaviour.h"

class ObsHandler : public Behaviour {
public:
    TemplateRef Sfx;

    const char* TypeName() const override { return "ObsHandler"; }
    void Fields(FieldVisitor& v) override { v.Field("Sfx", Sfx); }
    void OnCollisionEnter(Entity& other) override;
};
