#include "play/PlayerFigure.h"

#include <cmath>

#include "opponents/Facing.h"
#include "platform/Game.h"
#include "play/BallMainManager.h"

void PlayerFigure::Fields(FieldVisitor& v) {
    v.Field("Ball", Ball);
    v.Field("Goal", Goal);
    v.Field("behind", behind);
    v.Field("aside", aside);
    v.Field("runUp", runUp);
    v.Field("runSpeed", runSpeed);
    v.Field("struck", struck);
}

void PlayerFigure::OnEnable() {
    struck = false;
    TakeBallIfUnset(GetGame().world, Ball);
}

// Steps toward spot on the ground at speed, facing the point face, and runs while it moves.
void PlayerFigure::MoveToward(const Vec3& spot, float speed, const Vec3& face) {
    Entity& self = GetEntity();
    Vec3 at = self.Position();
    Vec3 to{spot.x - at.x, 0, spot.z - at.z};
    float gap = to.Length();
    float step = speed * GetGame().time.fixedDeltaTime;
    bool running = gap > 0.25f;
    if (gap > 1e-4f) self.SetPosition(at + to * (std::min(step, gap) / gap));
    self.LookAt({face.x, self.Position().y, face.z});
    if (self.animator && self.animator->GetBool("run") != running) self.SetBool("run", running);
}

void PlayerFigure::FixedUpdate() {
    World& world = GetGame().world;
    Entity* ballEntity = world.Get(Ball);
    BallMainManager* ball = ballEntity ? ballEntity->Get<BallMainManager>() : nullptr;
    if (!ball) return;
    Vec3 b = ballEntity->Position();
    Entity* goal = world.Get(Goal);
    Vec3 g = goal ? goal->Position() : Vec3{0, 0, 0};
    Vec3 dir{g.x - b.x, 0, g.z - b.z};
    float len = dir.Length();
    dir = len > 1e-4f ? dir / len : Vec3{0, 0, 1};

    if (struck) {
        MoveToward(GetEntity().Position(), 0, GetEntity().Position() + dir);
        return;
    }
    // A release: the open shot is away (its swerve has begun); a penalty is pending its kick.
    bool released = ball->offTap && (ball->cutit || (ball->penalty && ball->tapDown));
    bool penaltyKicked = ball->penalty && ball->offTap && !ball->tapDown;
    const Vec3 left{-dir.z, 0, dir.x};
    if (ball->penalty && released) {
        MoveToward(b - dir * behind + left * aside, runUp / 0.35f, b + dir);  // the run-up
        return;
    }
    if (released || penaltyKicked) {
        struck = true;
        GetEntity().SetBool("run", false);
        GetEntity().SetBool("kick", true);
        return;
    }
    if (ball->offTap) {  // cut short before the shot: it stops and watches
        MoveToward(GetEntity().Position(), 0, b);
        return;
    }
    if (ball->tapDown && GetEntity().animator && !GetEntity().animator->GetBool("windup")) {
        GetEntity().SetBool("windup", true);  // the press: the leg goes back while the shot charges
    }
    float back = behind + (ball->penalty ? runUp : 0);
    MoveToward(b - dir * back + left * aside, runSpeed, b + dir * 40);
}
