#pragma once
// The start-up sequence: seeds a fresh profile, starts analytics, asks for the notification
// permission, clears the run hand-over flag and loads the menu 1.5 seconds later.

#include "platform/Behaviour.h"

class InitialLoading : public Behaviour {
public:
    int StartHeart = 0;
    int StartCoin = 0;
    int StartCutLevel = 0;
    int StartForceLevel = 0;
    Color ShirtStart;
    Color ShortsStart;
    MaterialRef PlayerShirtM;
    MaterialRef PlayerShortsM;

    static constexpr const char* kNotificationPermission = "android.permission.POST_NOTIFICATIONS";

    InitialLoading();
    const char* TypeName() const override { return "InitialLoading"; }
    void Fields(FieldVisitor& v) override;
    void Start() override;

    void LoadMenuScene();

private:
    void SeedProfile();
};
