#pragma once
// The menu's level map: resets the level hand-over keys when the map is built and starts a
// level from its button.

#include "platform/Behaviour.h"

class MainMenuHandler : public Behaviour {
public:
    static MainMenuHandler* instace;

    EntityRef CamvasMenu;

    MainMenuHandler();
    const char* TypeName() const override { return "MainMenuHandler"; }
    void Fields(FieldVisitor& v) override { v.Field("CamvasMenu", CamvasMenu); }
    void Awake() override;
    void Start() override { SetMenu(); }
    void OnDestroy() override;

    void SetMenu();
    void LoadGame(int x);
};
