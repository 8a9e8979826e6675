#pragma once
// The top-three monitor: the names of the first three players of the board received last.

#include "platform/Behaviour.h"

class Monitor : public Behaviour {
public:
    EntityRef Rank1;
    EntityRef Rank2;
    EntityRef Rank3;

    const char* TypeName() const override { return "Monitor"; }
    void Fields(FieldVisitor& v) override;
    void Start() override { setRanks(); }
    void setRanks();
};
