#pragma once
// The menu's level map: numbers the level buttons along the path, greys out those not yet
// reached, colours the reached ones by band, marks the current level, puts the camera marker
// there and opens the chests the player has reached. Starts a level from its button.

#include <vector>

#include "platform/Behaviour.h"

class MainMenuHandler : public Behaviour {
public:
    static MainMenuHandler* instace;

    // Chest k is reached when "level" is at least kChestLevel[k - 1].
    static constexpr int kChestLevel[4] = {5, 12, 19, 25};
    static constexpr int kChestCoins = 30;

    EntityRef Chest1Closed, Chest1OpenCoin, Chest1OpenEmpty, Chest1Trigger;
    EntityRef Chest2Closed, Chest2OpenCoin, Chest2OpenEmpty, Chest2Trigger;
    EntityRef Chest3Closed, Chest3OpenCoin, Chest3OpenEmpty, Chest3Trigger;
    EntityRef Chest4Closed, Chest4OpenCoin, Chest4OpenEmpty, Chest4Trigger;
    MaterialRef Color1, Color2, Color3, Color4;
    MaterialRef ColorDisable;
    TemplateRef ActiveBtnEffect;
    std::vector<EntityRef> Btn;
    EntityRef CamHelper;
    EntityRef CamvasMenu;

    MainMenuHandler();
    const char* TypeName() const override { return "MainMenuHandler"; }
    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Start() override { SetMenu(); }
    void OnDestroy() override;

    void SetMenu();
    void AfterRecover();
    void LoadGame(int x);
    void CamCancelTarget();
    void ChestManager();

    // 1..4 for the button at index i (the band of its material), by the path's colour bands.
    static int BandOf(int i);
    // Whether level n has its scene at position n of the scene list ("01", "02", ...).
    bool LevelExists(int n) const;

private:
    struct Chest {
        EntityRef* closed;
        EntityRef* openCoin;
        EntityRef* openEmpty;
        EntityRef* trigger;
    };
    Chest ChestAt(int k);
    void Show(const EntityRef& r, bool on);
    void DressWornKit();

    EntityRef marker;  // the current level's effect of the last build
};
