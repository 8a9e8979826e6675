#pragma once
// The main camera's follower: follows its target on chosen axes, smoothly or snapping, or
// chases it from behind; on the menu it also moves between the home view and the level map.

#include "platform/Behaviour.h"

class CameraHandler : public Behaviour {
public:
    enum EnumAxis { XAxisPosition = 0, YAxisPosition = 1, ZAxisPosition = 2, XYPosition = 3, XZPosition = 4, XYZPosition = 5 };

    EntityRef Player;
    Vec3 Offset;
    EntityRef JustLook;
    bool FollowAndLook = false;
    float FollowSpeed = 1;
    float LookSpeed = 1;
    bool _2d = false;
    Quat _rot;
    bool FollowPosition = true;
    float Xoffset = 1;
    int FollowMode = XYZPosition;
    bool Lerp = true;
    float LerpSpeed = 0.1f;

    CameraHandler();
    const char* TypeName() const override { return "CameraHandler"; }
    void Fields(FieldVisitor& v) override;
    void Start() override;
    void FixedUpdate() override;

    void checkOffset(float z);
    void disableFollow();

private:
    void FollowByPosition(Entity& target);
    void Chase(Entity& target);
};
