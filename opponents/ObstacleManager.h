#pragma once
// A moving obstacle: rotation, slide and growth along one axis, each bounded by limits around
// its start and reversed at them, blinking in and out, a random start delay and a random tint.

#include <vector>

#include "platform/Behaviour.h"

class ObstacleManager : public Behaviour {
public:
    enum EnumAxis { X = 0, Y = 1, Z = 2 };

    std::vector<Color> ColorRange;
    int SelectAxis = X;
    float BasicAngel = 0;
    float randomTimeToMove = 0;
    float MoveTimer = 0;
    bool ActiveRotate = false;
    float RotateSpeed = 0;
    bool WorldSpaceRotate = false;
    bool ActiveMove = false;
    float MoveSpeed = 0;
    bool WorldSpaceMove = false;
    bool ActiveScale = false;
    float ScaleSpeed = 0;
    float MaxScale = 0;  // authored: a multiple of the start scale; after activation: absolute
    bool ReverseAtMax = false;
    float DefaultScale = 0;
    bool ActiveLimitRotate = false;
    float LimitRotate = 0;
    bool ActiveLimitMove = false;
    float LimitMove = 0;
    float InstancePos = 0;
    bool ActiveHideSystem = false;
    float OffTime = 0;
    float OnTime = 0;
    bool StayCollider = false;
    bool SwitchStateT = false;
    float HideTimer = 0;
    float LimitAngel = 0;
    bool SwitchStateR = false;
    bool SwitchStateM = false;
    bool SwitchStateS = false;

    const char* TypeName() const override { return "ObstacleManager"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;

private:
    int AxisIndex() const;
    Vec3 Axis() const;
    void Blink(float dt);
    void Show(bool shown);
    void RotateStep();
    void SlideStep();
    void ScaleStep();
};
