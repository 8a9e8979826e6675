#pragma once
// Moves the camera over the menu's level map: dragging the primary pointer pans it in x and z
// (the map follows the finger), the wheel zooms by moving it along z; both stay within the
// authored limits. The menu switches it off (SetEnabled) while a window covers the map.

#include "platform/Behaviour.h"
#include "platform/Widget.h"

class PanZoomCamera : public Behaviour {
public:
    float panSpeed = 0.05f;  // world units per reference pixel dragged
    float zoomSpeed = 2;     // world units along z per wheel step
    float minX = -10;
    float maxX = 10;
    float minZ = -10;
    float maxZ = 10;
    bool dragging = false;

    const char* TypeName() const override { return "PanZoomCamera"; }
    void Fields(FieldVisitor& v) override;
    void Update() override;
    void OnDisable() override { dragging = false; }

private:
    Vec2 last;
};
