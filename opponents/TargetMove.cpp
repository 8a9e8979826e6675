/*
 * Moves its entity back and forth along its own x axis by negating MoveSpeed whenever the world x
 * passes LimitMove either side of InstancePos.
 */
#include "opponents/TargetMove.h"

#include "platform/Game.h"

void TargetMove::Fields(FieldVisitor& v) {
    v.Field("SwitchStateM", SwitchStateM);
    v.Field("LimitMove", LimitMove);
    v.Field("InstancePos", InstancePos);
    v.Field("MoveSpeed", MoveSpeed);
}

void TargetMove::OnEnable() {
    InstancePos = GetEntity().Position().x;
    SwitchStateM = true;
}

// Like an obstacle's slide: the tick that turns still moves one step outward.
void TargetMove::FixedUpdate() {
    Entity& self = GetEntity();
    float step = 0.1f * MoveSpeed;
    float x = self.Position().x;
    // SwitchStateM blocks a second flip while x is still past a limit. From 2 with LimitMove 3,
    // turns come at 5 and -1.
    if (x >= InstancePos + LimitMove && SwitchStateM) {
        MoveSpeed = -MoveSpeed;
        SwitchStateM = false;
    } else if (x <= InstancePos - LimitMove && !SwitchStateM) {
        MoveSpeed = -MoveSpeed;
        SwitchStateM = true;
    }
    self.Translate({step, 0, 0}, false);
}
