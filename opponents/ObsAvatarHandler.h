#pragma once
// An obstacle figure that comes to life when the ball passes through its trigger: its
// animation starts and it makes a sound.

#include "platform/Behaviour.h"

class ObsAvatarHandler : public Behaviour {
public:
    TemplateRef Sfx;

    const char* TypeName() const override { return "ObsAvatarHandler"; }
    void Fields(FieldVisitor& v) override { v.Field("Sfx", Sfx); }
    void OnTriggerEnter(Entity& other) override;
};
