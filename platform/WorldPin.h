#pragma once
// Keeps its entity's widget over a point of the 3D world, as the main camera shows it, and as
// wide on screen as `worldSize` units there: the number and tap area of a 3D button. Beyond
// `maxDistance` from the camera, or behind it, the widget moves off the screen. Its texts may
// grow and shrink with it.

#include "platform/Behaviour.h"

class WorldPin : public Behaviour {
public:
    EntityRef Target;   // the point; the entity's parent when unset
    Vec3 Offset;        // added to the target's position
    float worldSize = 1;
    float maxDistance = 60;
    float textScale = 0;  // texts directly below it get this share of its height as font size

    const char* TypeName() const override { return "WorldPin"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() override { Place(); }
    void Update() override { Place(); }

    void Place();
};
