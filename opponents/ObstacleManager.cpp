#include "opponents/ObstacleManager.h"

#include "platform/Game.h"

void ObstacleManager::Fields(FieldVisitor& v) {
    v.Field("ColorRange", ColorRange);
    v.Field("SelectAxis", SelectAxis);
    v.Field("BasicAngel", BasicAngel);
    v.Field("randomTimeToMove", randomTimeToMove);
    v.Field("MoveTimer", MoveTimer);
    v.Field("ActiveRotate", ActiveRotate);
    v.Field("RotateSpeed", RotateSpeed);
    v.Field("WorldSpaceRotate", WorldSpaceRotate);
    v.Field("ActiveMove", ActiveMove);
    v.Field("MoveSpeed", MoveSpeed);
    v.Field("WorldSpaceMove", WorldSpaceMove);
    v.Field("ActiveScale", ActiveScale);
    v.Field("ScaleSpeed", ScaleSpeed);
    v.Field("MaxScale", MaxScale);
    v.Field("ReverseAtMax", ReverseAtMax);
    v.Field("DefaultScale", DefaultScale);
    v.Field("ActiveLimitRotate", ActiveLimitRotate);
    v.Field("LimitRotate", LimitRotate);
    v.Field("ActiveLimitMove", ActiveLimitMove);
    v.Field("LimitMove", LimitMove);
    v.Field("InstancePos", InstancePos);
    v.Field("ActiveHideSystem", ActiveHideSystem);
    v.Field("OffTime", OffTime);
    v.Field("OnTime", OnTime);
    v.Field("StayCollider", StayCollider);
    v.Field("SwitchStateT", SwitchStateT);
    v.Field("HideTimer", HideTimer);
    v.Field("LimitAngel", LimitAngel);
    v.Field("SwitchStateR", SwitchStateR);
    v.Field("SwitchStateM", SwitchStateM);
    v.Field("SwitchStateS", SwitchStateS);
}

// An axis value out of range reads as X.
int ObstacleManager::AxisIndex() const { return SelectAxis == Y || SelectAxis == Z ? SelectAxis : X; }

Vec3 ObstacleManager::Axis() const {
    Vec3 a;
    a[AxisIndex()] = 1;
    return a;
}

// The mesh drawn for the tint: the obstacle's own, or the first one of its parts.
static Entity* FirstMesh(Entity& e) {
    if (e.mesh) return &e;
    for (int k = 0; k < e.ChildCount(); k++) {
        if (Entity* c = e.GetChild(k)) {
            if (Entity* m = FirstMesh(*c)) return m;
        }
    }
    return nullptr;
}

void ObstacleManager::OnEnable() {
    Game& game = GetGame();
    Entity& self = GetEntity();
    if (MaxScale == 0) MaxScale = 30;
    InstancePos = self.Position()[AxisIndex()];
    DefaultScale = self.localScale[AxisIndex()];
    MaxScale = DefaultScale * MaxScale;
    SwitchStateR = SwitchStateM = SwitchStateT = SwitchStateS = true;
    HideTimer = game.random.Range(0.0f, randomTimeToMove);
    MoveTimer = game.random.Range(0.0f, randomTimeToMove);
    if (!ColorRange.empty()) {
        // The obstacle's own copy of its material's colour: other obstacles keep theirs.
        Entity* drawn = FirstMesh(self);
        const Color& tint = ColorRange[game.random.Range(0, static_cast<int>(ColorRange.size()))];
        if (drawn) {
            drawn->mesh->tinted = true;
            drawn->mesh->tint = tint;
        }
    }
    Vec3 angles = self.EulerAngles();
    angles[AxisIndex()] += BasicAngel;
    self.SetEulerAngles(angles);
}

void ObstacleManager::Update() {
    float dt = GetGame().time.deltaTime;
    if (ActiveHideSystem) Blink(dt);
    if (MoveTimer > 0) MoveTimer -= dt;
}

// The first shown phase is shorter than OnTime by the random start of HideTimer.
void ObstacleManager::Blink(float dt) {
    HideTimer += dt;
    if (SwitchStateT && HideTimer >= OnTime) {
        Show(false);
    } else if (!SwitchStateT && HideTimer >= OffTime) {
        Show(true);
    }
}

static void ShowTree(Entity& e, bool shown, bool colliders) {
    if (e.mesh) e.mesh->enabled = shown;
    if (colliders) e.SetColliderEnabled(shown);
    for (int k = 0; k < e.ChildCount(); k++) {
        if (Entity* c = e.GetChild(k)) ShowTree(*c, shown, colliders);
    }
}

void ObstacleManager::Show(bool shown) {
    ShowTree(GetEntity(), shown, !StayCollider);
    SwitchStateT = shown;
    HideTimer = 0;
}

void ObstacleManager::FixedUpdate() {
    if (MoveTimer > 0.1f) return;
    if (ActiveRotate) RotateStep();
    if (ActiveMove) SlideStep();
    if (ActiveScale) ScaleStep();
}

// Angles are measured signed (350 degrees is -10), and the tick that crosses a limit already
// turns back.
void ObstacleManager::RotateStep() {
    Entity& self = GetEntity();
    if (ActiveLimitRotate) {
        float a = self.EulerAngles()[AxisIndex()];
        if (a >= 180) a -= 360;
        LimitAngel = a;
        if (a >= BasicAngel + LimitRotate && SwitchStateR) {
            RotateSpeed = -RotateSpeed;
            SwitchStateR = false;
        } else if (a <= BasicAngel - LimitRotate && !SwitchStateR) {
            RotateSpeed = -RotateSpeed;
            SwitchStateR = true;
        }
    }
    self.Rotate(Axis(), 0.1f * RotateSpeed, WorldSpaceRotate);
}

// The step is read before the flip, so the tick that turns still moves one step outward. The
// limits test the world position even when the slide follows the obstacle's own axis.
void ObstacleManager::SlideStep() {
    Entity& self = GetEntity();
    float step = 0.1f * MoveSpeed;
    if (ActiveLimitMove) {
        float p = self.Position()[AxisIndex()];
        if (p >= InstancePos + LimitMove && SwitchStateM) {
            MoveSpeed = -MoveSpeed;
            SwitchStateM = false;
        } else if (p <= InstancePos - LimitMove && !SwitchStateM) {
            MoveSpeed = -MoveSpeed;
            SwitchStateM = true;
        }
    }
    self.Translate(Axis() * step, WorldSpaceMove);
}

void ObstacleManager::ScaleStep() {
    Entity& self = GetEntity();
    float step = ScaleSpeed / 10;
    float s = self.localScale[AxisIndex()];
    if (s >= MaxScale && !ReverseAtMax) {
        ScaleSpeed = 0;  // this tick's step is the last
    } else if (s >= MaxScale && SwitchStateS) {
        ScaleSpeed = -ScaleSpeed;
        SwitchStateS = false;
    } else if (s <= DefaultScale && ReverseAtMax && !SwitchStateS) {
        ScaleSpeed = -ScaleSpeed;
        SwitchStateS = true;
    }
    self.localScale[AxisIndex()] += step;
}
