#pragma once
// The ball of a part: dribble taps outside the shooting area; inside it a press fixes the aim
// and charges the lift, and the release shoots toward the aim target. Also the swerve after
// the kick, the spin, and what the ball does on touching the goal, the limits, defenders, the
// keeper, the net and the posts.

#include "platform/Behaviour.h"

class GameManager;

class BallMainManager : public Behaviour {
public:
    EntityRef GameManager;
    bool penalty = false;
    bool freeKick = false;
    bool rb = false;  // the ball's rigid body was found at start
    bool right = false;
    bool shootArea = false;
    bool fix = false;
    bool tapDown = false;
    float ForceShoot = 5;
    float ForceUp = 13;
    float FForceUp = 13;
    float FForceShoot = 100;
    float fShootRotate = 1;
    float MaxForceUp = 300;
    float GroundShootMaxForce = 60;
    bool groundShoot = false;
    float FixTimeSpeedUp = 30;
    EntityRef FTarget;
    Vec3 direction;
    TemplateRef TapParticle;
    TemplateRef ShootParticle;
    TemplateRef ShootGrass;
    float cut = 0;
    float cutValue = 0;
    bool cutit = false;
    bool offTap = false;

    BallMainManager();
    const char* TypeName() const override { return "BallMainManager"; }
    void Fields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Entity& other) override;
    void OnCollisionEnter(Entity& other) override;

    void BallTap();
    void FinalShoot();
    void FshootRotate();
    void PenaltyKick();
    void CallVictoryShow();

    // The free kick's strength and the keeper's reaction delay by horizontal distance.
    static float FreeKickForce(float distance);
    static float ReactionDelay(float distance);

private:
    ::GameManager* Controller() const;
    void SpawnAtBall(const TemplateRef& t);
};
