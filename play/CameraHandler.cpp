/*
 * Moves the camera once per fixed step in one of two ways: by position on the axes FollowMode
 * picks, or by chasing the target from behind; position following wins when both are on. On the
 * scene "Menu", checkOffset starts a move to a given depth and disableFollow later decides, from
 * where the camera has got to, whether following goes on. Both work through FollowPosition and
 * Offset, which FixedUpdate reads on the next step.
 */
#include "play/CameraHandler.h"

#include "platform/Game.h"
#include "ui/UiHandler.h"

CameraHandler::CameraHandler() { Method("disableFollow", [this] { disableFollow(); }); }

void CameraHandler::Fields(FieldVisitor& v) {
    v.Field("Player", Player);
    v.Field("Offset", Offset);
    v.Field("JustLook", JustLook);
    v.Field("FollowAndLook", FollowAndLook);
    v.Field("FollowSpeed", FollowSpeed);
    v.Field("LookSpeed", LookSpeed);
    v.Field("_2d", _2d);
    v.Field("FollowPosition", FollowPosition);
    v.Field("Xoffset", Xoffset);
    v.Field("FollowMode", FollowMode);
    v.Field("Lerp", Lerp);
    v.Field("LerpSpeed", LerpSpeed);
}

void CameraHandler::Start() {
    if (!GetGame().world.Get(Player)) {
        if (Entity* ball = GetGame().world.FindWithTag("Player")) Player.id = ball->Id();
    }
}

void CameraHandler::FixedUpdate() {
    World& w = GetGame().world;
    Entity* target = w.Get(Player);
    if (FollowPosition && target) {
        FollowByPosition(*target);
    } else if (FollowAndLook && target) {
        Chase(*target);
    }
    // Comes after the movement so that the camera looks from its new position; it also overrides
    // the rotation Chase has just set.
    if (Entity* look = w.Get(JustLook)) GetEntity().LookAt(look->Position());
    UiHandler* ui = UiHandler::instace;
    if (!FollowPosition && ui && ui->PlayGameMenuActive) {
        FollowPosition = GetEntity().Position().z < -3;
    }
}

void CameraHandler::FollowByPosition(Entity& target) {
    Entity& cam = GetEntity();
    Vec3 c = cam.Position();
    Vec3 aim = target.Position() - Offset;
    // LerpSpeed is a share of the remaining gap per fixed step, not per second: at 0.1 a gap of 10
    // shrinks to 9, then 8.1.
    Vec3 f = Lerp ? c + (aim - c) * Clamp01(LerpSpeed) : aim;
    Vec3 n = c;
    switch (FollowMode) {
        case XAxisPosition: n.x = f.x * Xoffset; break;
        case YAxisPosition: n.y = f.y; break;
        case ZAxisPosition: n.z = f.z; break;
        case XYPosition: n.x = f.x * Xoffset; n.y = f.y; break;
        case XZPosition: n.x = f.x * Xoffset; n.z = f.z; break;
        case XYZPosition: n = {f.x * Xoffset, f.y, f.z}; break;
        default: return;
    }
    cam.SetPosition(n);
    // A smoothed move never quite arrives, so it is ended by this delayed check; outside "Menu"
    // the check changes nothing.
    if (Lerp) Invoke("disableFollow", 1);
}

void CameraHandler::Chase(Entity& target) {
    Entity& cam = GetEntity();
    float dt = GetGame().time.deltaTime;
    Vec3 c = cam.Position();
    Vec3 p = target.Position();
    Vec3 up = _2d ? -kVecForward : -kVecUp;
    _rot = Quat::LookRotation(p - c, up);
    cam.SetRotation(Quat::Slerp(cam.Rotation(), _rot, LookSpeed * dt));
    Vec3 goal = p - target.Forward() * Offset.z - target.Right() * Offset.x - target.Up() * Offset.y;
    cam.SetPosition(::Lerp(c, goal, Clamp01(FollowSpeed * dt)));
}

// Offset is chosen so that target minus Offset gives the camera's present x and y but the depth z.
// With the target at z 5 and z = -10, Offset.z is 15 and the aim is 5 - 15 = -10. The pending
// disableFollow is cancelled first, or one left from an earlier move could stop this one early.
void CameraHandler::checkOffset(float z) {
    CancelInvoke("disableFollow");
    Entity& cam = GetEntity();
    Entity* target = GetGame().world.Get(Player);
    if (GetGame().scenes.ActiveName() == "Menu" && target) {
        Vec3 p = target->Position();
        Vec3 c = cam.Position();
        Offset = {p.x - c.x, p.y - c.y, p.z - z};
    } else {
        Offset = kVecZero;
    }
    FollowPosition = true;
}

// Following survives only at z -3.5 or further back; elsewhere on the menu the camera comes to
// rest.
void CameraHandler::disableFollow() {
    if (GetGame().scenes.ActiveName() != "Menu") return;
    FollowPosition = GetEntity().Position().z <= -3.5f;
}
