#pragma once
// A toy ball of the menu: tapped, it jumps in a random direction with a random spin.

#include "platform/Behaviour.h"

class MenuBallManager : public Behaviour {
public:
    EntityRef rb;    // its own entity's rigid body, found when it starts
    float f = 120;   // force range
    float t = 20;    // torque range

    MenuBallManager();
    const char* TypeName() const override { return "MenuBallManager"; }
    void Fields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void OnTap();
    // The kick of a draw a in [-f, f]: a weak one becomes the full positive kick.
    static float KickOf(float a, float f) { return a >= -f / 5 && a <= f / 5 ? f : a; }
};
