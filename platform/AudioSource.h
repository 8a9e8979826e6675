#pragma once
// Plays a named sound while its entity is active: once when it becomes active, or looping
// until it is deactivated or destroyed.

#include "platform/Behaviour.h"

class AudioSource : public Behaviour {
public:
    std::string clip;
    bool loop = false;
    float volume = 1;

    const char* TypeName() const override { return "AudioSource"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int voice = 0;
};
