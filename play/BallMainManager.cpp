/*
 * Turns taps into pushes on the ball's body, and its triggers and collisions into an outcome told
 * to the game manager. Outside the shoot area a tap knocks the ball forward; inside it, a tap
 * starts a charge that Update builds up and FinalShoot releases. The flags shootArea, tapDown and
 * offTap carry this order between the methods: offTap shuts out further taps and shots once the
 * ball is kicked or the attempt is over. Endings wait on a delayed CallVictoryShow.
 */
#include "play/BallMainManager.h"

#include <cmath>

#include "opponents/AiAgent.h"
#include "platform/Game.h"
#include "play/GameManager.h"

// The behaviour of this type on the entity or the nearest of its parents.
static Behaviour* FindUp(Entity* e, const char* type) {
    // The search begins at the entity itself, so a collider on a child still finds a behaviour
    // kept higher up. A null entity gives null.
    for (; e; e = e->Parent()) {
        if (Behaviour* b = e->FindBehaviour(type)) return b;
    }
    return nullptr;
}

BallMainManager::BallMainManager() {
    // PenaltyKick and CallVictoryShow are also started through Invoke with these same strings, so
    // a rename has to reach both places.
    Method("BallTap", [this] { BallTap(); });
    Method("FinalShoot", [this] { FinalShoot(); });
    Method("PenaltyKick", [this] { PenaltyKick(); });
    Method("CallVictoryShow", [this] { CallVictoryShow(); });
}

void BallMainManager::Fields(FieldVisitor& v) {
    v.Field("GameManager", GameManager);
    v.Field("penalty", penalty);
    v.Field("freeKick", freeKick);
    v.Field("rb", rb);
    v.Field("right", right);
    v.Field("shootArea", shootArea);
    v.Field("fix", fix);
    v.Field("tapDown", tapDown);
    v.Field("ForceShoot", ForceShoot);
    v.Field("ForceUp", ForceUp);
    v.Field("FForceUp", FForceUp);
    v.Field("FForceShoot", FForceShoot);
    v.Field("fShootRotate", fShootRotate);
    v.Field("MaxForceUp", MaxForceUp);
    v.Field("GroundShootMaxForce", GroundShootMaxForce);
    v.Field("groundShoot", groundShoot);
    v.Field("FixTimeSpeedUp", FixTimeSpeedUp);
    v.Field("FTarget", FTarget);
    v.Field("direction", direction);
    v.Field("TapParticle", TapParticle);
    v.Field("ShootParticle", ShootParticle);
    v.Field("ShootGrass", ShootGrass);
    v.Field("cut", cut);
    v.Field("cutValue", cutValue);
    v.Field("cutit", cutit);
    v.Field("offTap", offTap);
}

::GameManager* BallMainManager::Controller() const {
    // Looked up afresh on each call; the result may be null, and callers check it.
    Entity* e = GetGame().world.Get(GameManager);
    return e ? e->Get<::GameManager>() : nullptr;
}

void BallMainManager::SpawnAtBall(const TemplateRef& t) {
    if (!t.IsSet()) return;
    Vec3 at = GetEntity().Position();
    GetGame().Spawn(t, &at);
}

void BallMainManager::Start() {
    // These assignments replace whatever the fields held. FForceUp and cutValue are left alone, so
    // the charge and the swerve begin from their field values.
    rb = GetEntity().body.has_value();
    cutit = offTap = right = shootArea = fix = tapDown = false;
}

// Here a is the distance along the ground to the target. Upper bounds are inclusive: 100 gives
// 108, 105 gives 110, and beyond 110 the force stays at 115.
float BallMainManager::FreeKickForce(float a) {
    if (a <= 80) return 100;
    if (a <= 100) return 108;
    if (a <= 110) return 110;
    return 115;
}

float BallMainManager::ReactionDelay(float a) {
    if (a <= 80) return 0;
    if (a <= 100) return 0.1f;
    if (a <= 110) return 0.15f;
    return 0.2f;
}

void BallMainManager::BallTap() {
    Game& game = GetGame();
    if (game.input.GetPointerDown(Input::kSecondary) || offTap) return;
    // Drawn before the branch, so a tap that starts a charge uses up three numbers as well.
    int a = game.random.Range(-10, 10);
    int b = game.random.Range(-10, 10);
    int c = game.random.Range(-10, 10);
    ::GameManager* gm = Controller();
    if (shootArea) {
        fix = true;
        tapDown = true;
        if (gm) gm->FixArrowForShoot();
        return;
    }
    Entity& ball = GetEntity();
    // Old motion is cleared first, so that each tap gives the same push however fast the ball was
    // moving.
    ball.SetVelocity(kVecZero);
    ball.SetAngularVelocity(kVecZero);
    // Taps alternate sides, the first after Start going towards negative x. With ForceShoot at 10,
    // the push is 60 sideways and 160 forward.
    float s = right ? 1.0f : -1.0f;
    ball.AddForce({s * ForceShoot * 10 * 0.6f, ForceUp, ForceShoot * 10 * 1.6f});
    ball.AddTorque({static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)});
    right = !right;
    SpawnAtBall(TapParticle);
    if (gm) gm->SfxTap();
}

void BallMainManager::Update() {
    float dt = GetGame().time.deltaTime;
    // The limit is tested before adding, so the last step may pass it: with a maximum of 10 and
    // steps of 0.6, 9.9 becomes 10.5 and then stays.
    if (fix && FForceUp <= MaxForceUp) {
        FForceUp += dt * 10 * FixTimeSpeedUp;
    }
    if (cutit) {
        // A cutValue of 4 loses 2.8 a second and comes within 0.1 of zero after about 1.4 seconds,
        // which ends the swerve.
        if (cutValue > 0.1f || cutValue < -0.1f) {
            cutValue += dt * -2.8f;
        } else {
            cutit = false;
        }
    }
}

void BallMainManager::FixedUpdate() {
    if (cutit) {
        GetEntity().AddForce({cutValue * cut, 0, 0});
    }
}

void BallMainManager::FinalShoot() {
    // A release counts only after a tap inside the shoot area, and not once the attempt is
    // decided.
    if (!shootArea || !tapDown || offTap) return;
    Game& game = GetGame();
    Entity& ball = GetEntity();
    ball.SetVelocity(kVecZero);
    ball.SetAngularVelocity(kVecZero);
    Entity* target = game.world.Get(FTarget);
    Vec3 d = target ? target->Position() - ball.Position() : kVecZero;
    float a = std::sqrt(d.x * d.x + d.z * d.z);
    if (freeKick) {
        FForceShoot = FreeKickForce(a);
        if (cutValue >= 4) cutValue = 4;
    }
    // Height counts in this length but not in a: for d of (0, 3, 4), a is 4 and direction.z is
    // 0.8, so a raised target weakens the push along the ground.
    direction = d.Normalized();
    ::GameManager* gm = Controller();
    // The aim is already stored in direction, so the delayed kick uses it as it was at release.
    // Clearing fix holds the charge still during the wait, and offTap keeps a second release out.
    if (penalty) {
        offTap = true;
        fix = false;
        if (gm) gm->DoneShootPenalty();
        Invoke("PenaltyKick", 0.35f);
        return;
    }
    // The lift comes from the charge alone; direction.y is not used.
    ball.AddForce({FForceShoot * direction.x * 10, FForceUp, FForceShoot * direction.z * 10});
    shootArea = false;
    groundShoot = FForceUp <= GroundShootMaxForce;
    if (gm) gm->DoneShoot(ReactionDelay(a));
    tapDown = false;
    cutit = true;
    offTap = true;
    SpawnAtBall(ShootParticle);
    SpawnAtBall(ShootGrass);
}

void BallMainManager::PenaltyKick() {
    Entity& ball = GetEntity();
    FForceShoot = 100;
    // The lift is 1.4 times the charge, so 50 becomes 70, while groundShoot below is judged on the
    // plain charge.
    ball.AddForce({direction.x * 100 * 10, FForceUp * 1.4f, direction.z * 100 * 10});
    shootArea = false;
    tapDown = false;
    groundShoot = FForceUp <= GroundShootMaxForce;
    cutit = false;
    offTap = true;
    ::GameManager* gm = Controller();
    if (gm) gm->PenaltyShootSound();
    SpawnAtBall(ShootParticle);
    SpawnAtBall(ShootGrass);
    FshootRotate();
}

void BallMainManager::FshootRotate() { GetEntity().AddTorque({0, fShootRotate * cut, 0}); }

void BallMainManager::CallVictoryShow() {
    if (::GameManager* gm = Controller()) gm->CallVictoryShow();
}

void BallMainManager::OnTriggerEnter(Entity& other) {
    ::GameManager* gm = Controller();
    if (other.tag == "ShootArea") {
        if (gm) gm->ReadyToShoot();
        shootArea = true;
    } else if (other.tag == "Goal") {
        // FinalShoot has cleared shootArea by the time an ordinary shot arrives, so this part
        // handles a ball that enters the goal without being shot.
        if (shootArea) {
            Invoke("CallVictoryShow", 2);
            shootArea = false;
            if (gm) gm->DefenceOrLimits();
        }
        if (gm) gm->GoalDone();
    } else if (other.tag == "Limits") {
        // The limits above the goal are named so; any other is wide of it, or out of play for
        // a ball not yet kicked.
        if (gm) gm->NoteMiss(other.name.find("High") != std::string::npos ? Miss::Over : offTap ? Miss::Wide : Miss::Out);
        // Set after NoteMiss, whose argument needs the old value to tell a wide shot from a ball
        // that ran out of play.
        offTap = true;
        if (gm) gm->DefenceOrLimits();
        Invoke("CallVictoryShow", 2);
    }
}

void BallMainManager::OnCollisionEnter(Entity& other) {
    Game& game = GetGame();
    ::GameManager* gm = Controller();
    Entity& ball = GetEntity();
    // This is a defender met before the kick, which ends the attempt. Afterwards offTap is set,
    // and the later Defence branch just notes a block.
    if (other.tag == "Defence" && !offTap) {
        // The cast relies on FindUp having matched the type name.
        auto* defender = static_cast<AiAgent*>(FindUp(&other, "AiAgent"));
        if (gm) gm->NoteMiss(defender && defender->wallDefence ? Miss::Block : Miss::Tackle);
        offTap = true;
        int a = game.random.Range(-15, 15);
        int b = game.random.Range(-15, 15);
        int c = game.random.Range(-15, 15);
        ball.AddForce({static_cast<float>(a), 1, static_cast<float>(c)});
        ball.AddTorque({static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)});
        if (gm) gm->DefenceOrLimits();
        Invoke("CallVictoryShow", 2);
    } else if (other.tag == "GK") {
        if (gm) gm->NoteMiss(Miss::Save);
        // While an ordinary shot is still swerving, the keeper's touch is noted but does not end
        // the attempt. PenaltyKick clears cutit, so there a touch ends it at once.
        bool swerving = !tapDown && cutit && offTap && !shootArea;
        if (!swerving) {
            offTap = true;
            if (gm) gm->DefenceOrLimitsGK();
            Invoke("CallVictoryShow", 2);
        }
    } else if (other.tag == "GoalBound") {
        // Met from outside, the net's roof says the shot went over and its sides that it went
        // wide (from inside, the goal has been scored already).
        if (gm && other.name.find("Roof") != std::string::npos) gm->NoteMiss(Miss::Over);
        else if (gm && other.name != "NetBack") gm->NoteMiss(Miss::Wide);
        // The net takes most of the speed: 20 becomes 4.
        ball.SetVelocity(ball.Velocity() / 5);
    } else if (other.tag == "Uprights") {
        if (gm) gm->NoteMiss(Miss::Post);
        if (gm) gm->SfxUpright();
    } else if (other.tag == "Defence") {
        if (gm) gm->NoteMiss(Miss::Block);
    } else if (gm && offTap && FindUp(&other, "ObstacleManager")) {
        gm->NoteMiss(Miss::Obstacle);
    }
}
