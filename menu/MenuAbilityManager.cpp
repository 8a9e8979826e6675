/*
 * Plays a repeating comparison of two kicked balls. Update counts a timer down and calls
 * ReadyToShoot, which rereads the levels, puts both balls back and schedules Shoot; Shoot adds the
 * trails, forces and spin. Shoot also loads cutValue, which FixedUpdate applies as a sideways
 * force while Update runs it down. Start has to record the balls' positions before the first
 * reset, because Reset returns them there.
 */
#include "menu/MenuAbilityManager.h"

#include <algorithm>

#include "platform/Game.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"
#include "ui/UiHandler.h"

MenuAbilityManager::MenuAbilityManager() {
    Method("ReadyToShoot", [this] { ReadyToShoot(); });
    Method("Shoot", [this] { Shoot(); });
}

void MenuAbilityManager::Fields(FieldVisitor& v) {
    v.Field("CanvasMenu", CanvasMenu);
    v.Field("BallNow", BallNow);
    v.Field("BallDayOne", BallDayOne);
    v.Field("BallTrail", BallTrail);
    v.Field("TargetNow", TargetNow);
    v.Field("TargetBase", TargetBase);
    v.Field("TargetDayOne", TargetDayOne);
    v.Field("BallNowPos", BallNowPos);
    v.Field("BallDayOnePos", BallDayOnePos);
    v.Field("forceLevel", forceLevel);
    v.Field("forces", forces);
    v.Field("cutLevel", cutLevel);
    v.Field("cuts", cuts);
    v.Field("cutValue", cutValue);
    v.Field("RotateValue", RotateValue);
    v.Field("timer", timer);
}

void MenuAbilityManager::Start() {
    World& w = GetGame().world;
    if (Entity* b = w.Get(BallNow)) BallNowPos = b->Position();
    if (Entity* b = w.Get(BallDayOne)) BallDayOnePos = b->Position();
}

// The tables are the UI shell's, copied each time the view opens; the cut table with the force
// table's length.
void MenuAbilityManager::OnEnable() {
    if (UiHandler* ui = UiHandler::instace) {
        size_t n = ui->forces.size();
        forces.assign(n, 0);
        cuts.assign(n, 0);
        for (size_t i = 0; i < n; i++) forces[i] = ui->forces[i];
        for (size_t i = 0; i < n; i++) cuts[i] = ui->CutOf(static_cast<int>(i));
    }
    // The first reset comes after this shorter wait and its kick follows kKickDelay later; from
    // then on resets are kCycle apart.
    timer = kFirstWait;
    cutValue = 0;
}

void MenuAbilityManager::Update() {
    float dt = GetGame().time.deltaTime;
    // A positive cut falls by 2 per second and snaps to 0 once within 0.1 of it, which ends the
    // sideways push. Starting from 3, that takes about 1.45 seconds.
    if (cutValue > 0.1f || cutValue < -0.1f) cutValue -= 2 * dt;
    else cutValue = 0;
    timer -= dt;
    if (timer <= 0) {
        timer = kCycle;
        ReadyToShoot();
    }
}

void MenuAbilityManager::FixedUpdate() {
    // Added once per physics step rather than once per frame; a positive cut pushes toward
    // negative x.
    if (Entity* b = GetGame().world.Get(BallNow)) b->AddForce({-cutValue, 0, 0});
}

void MenuAbilityManager::Reset(const EntityRef& ref, const Vec3& at) {
    Entity* ball = GetGame().world.Get(ref);
    if (!ball) return;
    // A single child is taken to be the trail that Shoot spawned for the last kick, and it is
    // removed so that trails do not pile up. With any other number of children nothing is removed.
    if (ball->ChildCount() == 1) {
        if (Entity* trail = ball->GetChild(0)) GetGame().Destroy(*trail);
    }
    ball->SetVelocity(kVecZero);
    ball->SetAngularVelocity(kVecZero);
    ball->SetPosition(at);
    ball->SetVelocity(kVecZero);
    ball->SetAngularVelocity(kVecZero);
}

void MenuAbilityManager::ReadyToShoot() {
    ProfileStore& prefs = GetGame().Prefs();
    forceLevel = prefs.GetInt(keys::ForceLevel);
    cutLevel = prefs.GetInt(keys::CutLevel);
    // Ends what is left of the last sideways push, or the ball would drift away while it waits for
    // the kick.
    cutValue = 0;
    Reset(BallDayOne, BallDayOnePos);
    Reset(BallNow, BallNowPos);
    Invoke("Shoot", kKickDelay);
}

Vec3 MenuAbilityManager::DirectionTo(const EntityRef& ballRef, const EntityRef& targetRef) const {
    World& w = GetGame().world;
    Entity* ball = w.Get(ballRef);
    Entity* target = w.Get(targetRef);
    if (!ball || !target) return kVecZero;
    Vec3 d = target->Position() - ball->Position();
    float len = d.Length();
    // A ball practically on its target gives the zero vector instead of a division by almost
    // nothing. The kick then has lift only, just as when the ball or the target is missing.
    return len > 1e-5f ? d / len : kVecZero;
}

// Out-of-range levels read the nearest entry, so a bad stored level still kicks.
float MenuAbilityManager::TableAt(const std::vector<float>& table, int i) const {
    if (table.empty()) return 0;
    return table[std::clamp(i, 0, static_cast<int>(table.size()) - 1)];
}

void MenuAbilityManager::Shoot() {
    Game& game = GetGame();
    World& w = game.world;
    Entity* now = w.Get(BallNow);
    Entity* dayOne = w.Get(BallDayOne);
    if (dayOne) {
        Vec3 p = dayOne->Position();
        game.Spawn(BallTrail, &p, dayOne);
    }
    if (now) {
        Vec3 p = now->Position();
        game.Spawn(BallTrail, &p, now);
    }
    // Each Cut level aims at its own target, and levels past the list use the last: with 5
    // targets, level 7 aims at index 4.
    int targetIndex = TargetNow.empty() ? 0 : std::clamp(cutLevel, 0, static_cast<int>(TargetNow.size()) - 1);
    Vec3 d = TargetNow.empty() ? kVecZero : DirectionTo(BallNow, TargetNow[targetIndex]);
    // Drawn once for both balls, so chance does not make one fly higher than the other. The y of
    // the direction goes unused.
    float lift = game.random.Range(150.0f, 210.0f);
    float f = TableAt(forces, forceLevel);
    if (now) {
        now->AddForce({d.x * f * 10, lift, d.z * f * 10});
        cutValue = TableAt(cuts, cutLevel);
        // Spin grows with the Cut level: a RotateValue of 2 at level 3 gives -6. At level 0 a
        // small random spin is used.
        float spin = cutLevel != 0 ? -RotateValue * cutLevel : static_cast<float>(game.random.Range(-5, 5));
        now->AddTorque({0, spin, 0});
    }
    Vec3 e = DirectionTo(BallDayOne, TargetDayOne);
    // The comparison ball stays on the first table entry, whatever the player has bought.
    float f0 = TableAt(forces, 0);
    if (dayOne) {
        dayOne->AddForce({e.x * f0 * 10, lift, e.z * f0 * 10});
        dayOne->AddTorque({0, static_cast<float>(game.random.Range(-5, 5)), 0});
    }
}
