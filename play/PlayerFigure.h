#pragma once
// The player's own figure, in the worn kit: drawing and motion only. It has no collider and
// touches nothing in the simulation. It stands behind the ball facing the goal, runs after the
// ball on the dribble taps, draws the kicking leg back while the shot charges and strikes at the
// release; on a penalty it stands back and takes a run-up that ends at the delayed kick.

#include "platform/Behaviour.h"

class PlayerFigure : public Behaviour {
public:
    EntityRef Ball;         // the part's ball; the entity tagged "Player" if not authored
    EntityRef Goal;         // what it faces and kicks toward (the goal centre)
    float behind = 1.5f;    // from the ball's centre to where it stands, back along the shot
    float aside = 1.5f;     // and to its left, so the ball shows beside it from behind
    float runUp = 3.6f;     // a penalty's run-up, covered in the 0.35 s before the kick
    float runSpeed = 11;    // world units per second, after the ball
    bool struck = false;    // the shot is away

    const char* TypeName() const override { return "PlayerFigure"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void FixedUpdate() override;

private:
    void MoveToward(const Vec3& spot, float speed, const Vec3& face);
};
