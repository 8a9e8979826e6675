#pragma once
// Plays a one-shot effect where its entity stands each time the entity becomes active (an
// effect entity that is switched on, like a chest's coin burst).

#include "platform/Behaviour.h"

class EffectOnEnable : public Behaviour {
public:
    TemplateRef Effect;

    const char* TypeName() const override { return "EffectOnEnable"; }
    void Fields(FieldVisitor& v) override { v.Field("Effect", Effect); }
    void OnEnable() override;
};
