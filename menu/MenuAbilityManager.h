#pragma once
// The upgrade view's demonstration: every 4 seconds two balls are kicked side by side, one with
// the player's Force and Cut toward the target of its Cut level (it swerves while the cut value
// decays), the other with the first Force level and no cut. Both leave a trail.

#include <vector>

#include "platform/Behaviour.h"

class MenuAbilityManager : public Behaviour {
public:
    static constexpr float kCycle = 4;
    static constexpr float kFirstWait = 1;
    static constexpr float kKickDelay = 0.6f;

    EntityRef CanvasMenu;
    EntityRef BallNow;
    EntityRef BallDayOne;
    TemplateRef BallTrail;
    std::vector<EntityRef> TargetNow;
    EntityRef TargetBase;
    EntityRef TargetDayOne;
    Vec3 BallNowPos;
    Vec3 BallDayOnePos;
    int forceLevel = 0;
    std::vector<float> forces;
    int cutLevel = 0;
    std::vector<float> cuts;
    float cutValue = 0;
    float RotateValue = 2;

    MenuAbilityManager();
    const char* TypeName() const override { return "MenuAbilityManager"; }
    void Fields(FieldVisitor& v) override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;

    void ReadyToShoot();
    void Shoot();

private:
    void Reset(const EntityRef& ball, const Vec3& at);
    Vec3 DirectionTo(const EntityRef& ball, const EntityRef& target) const;
    float TableAt(const std::vector<float>& table, int i) const;

    float cut = 0;
    float timer = 0;
};
