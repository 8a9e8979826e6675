/*
 * Builds the level map from the stored progress and starts levels from it. Start calls SetMenu,
 * which resets a few profile keys, sets up each button, places the marker and the camera helper,
 * and then runs ChestManager and DressWornKit. Progress is read anew on each build, so SetMenu can
 * run again after the profile changes. Button indexes start at 0 and level numbers at 1: index i
 * stands for level i + 1, and a stored level of L means that indexes 0..L are reached.
 */
#include "menu/MainMenuHandler.h"

#include <cstdio>

#include "menu/ClothKitHandler.h"
#include "menu/MenuBtnHandler.h"
#include "platform/Game.h"
#include "platform/PanZoomCamera.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"
#include "ui/UiHandler.h"

MainMenuHandler* MainMenuHandler::instace = nullptr;

MainMenuHandler::MainMenuHandler() {
    MethodInt("LoadGame", [this](int x) { LoadGame(x); });
    Method("SetMenu", [this] { SetMenu(); });
    Method("AfterRecover", [this] { AfterRecover(); });
    Method("CamCancelTarget", [this] { CamCancelTarget(); });
}

void MainMenuHandler::Fields(FieldVisitor& v) {
    v.Field("Chest1Closed", Chest1Closed);
    v.Field("Chest1OpenCoin", Chest1OpenCoin);
    v.Field("Chest1OpenEmpty", Chest1OpenEmpty);
    v.Field("Chest1Trigger", Chest1Trigger);
    v.Field("Chest2Closed", Chest2Closed);
    v.Field("Chest2OpenCoin", Chest2OpenCoin);
    v.Field("Chest2OpenEmpty", Chest2OpenEmpty);
    v.Field("Chest2Trigger", Chest2Trigger);
    v.Field("Chest3Closed", Chest3Closed);
    v.Field("Chest3OpenCoin", Chest3OpenCoin);
    v.Field("Chest3OpenEmpty", Chest3OpenEmpty);
    v.Field("Chest3Trigger", Chest3Trigger);
    v.Field("Chest4Closed", Chest4Closed);
    v.Field("Chest4OpenCoin", Chest4OpenCoin);
    v.Field("Chest4OpenEmpty", Chest4OpenEmpty);
    v.Field("Chest4Trigger", Chest4Trigger);
    v.Field("Color1", Color1);
    v.Field("Color2", Color2);
    v.Field("Color3", Color3);
    v.Field("Color4", Color4);
    v.Field("ColorDisable", ColorDisable);
    v.Field("ActiveBtnEffect", ActiveBtnEffect);
    v.Field("Btn", Btn);
    v.Field("CamHelper", CamHelper);
    v.Field("CamvasMenu", CamvasMenu);
}

// The first instance keeps the static pointer, and a later duplicate destroys its own entity.
// OnDestroy clears the pointer only if it is this object's, so the end of a duplicate leaves the
// first one registered.
void MainMenuHandler::Awake() {
    if (instace && instace != this) {
        GetGame().Destroy(GetEntity());
        return;
    }
    instace = this;
}

void MainMenuHandler::OnDestroy() {
    if (instace == this) instace = nullptr;
}

// The upper bounds are inclusive: index 5 is still band 1 and index 6 begins band 2. After index
// 25 the bands start over, so 26 is band 1 again, and everything above 35 is band 3.
int MainMenuHandler::BandOf(int i) {
    if (i <= 5) return 1;
    if (i <= 12) return 2;
    if (i <= 19) return 3;
    if (i <= 25) return 4;
    if (i <= 31) return 1;
    if (i <= 35) return 2;
    return 3;
}

MainMenuHandler::Chest MainMenuHandler::ChestAt(int k) {
    switch (k) {
        case 1: return {&Chest1Closed, &Chest1OpenCoin, &Chest1OpenEmpty, &Chest1Trigger};
        case 2: return {&Chest2Closed, &Chest2OpenCoin, &Chest2OpenEmpty, &Chest2Trigger};
        case 3: return {&Chest3Closed, &Chest3OpenCoin, &Chest3OpenEmpty, &Chest3Trigger};
        default: return {&Chest4Closed, &Chest4OpenCoin, &Chest4OpenEmpty, &Chest4Trigger};
    }
}

void MainMenuHandler::Show(const EntityRef& r, bool on) {
    if (Entity* e = GetGame().world.Get(r)) e->SetActive(on);
}

void MainMenuHandler::SetMenu() {
    Game& game = GetGame();
    World& world = game.world;
    ProfileStore& prefs = game.Prefs();
    game.time.timeScale = 1;
    prefs.SetInt(keys::Part, 0);
    prefs.SetInt(keys::Sfxviewer, 0);
    // Stays 0 until LoadGame sets it to 1 for a level below the stored progress.
    prefs.SetInt(keys::OldLvl, 0);

    // A rebuild (after an account recovery) moves the marker rather than adding a second one.
    if (Entity* old = world.Get(marker)) game.Destroy(*old);
    // Cleared here because the loop does not always spawn a new marker, for instance when no
    // button sits at the current level.
    marker = {};

    const MaterialRef* bands[4] = {&Color1, &Color2, &Color3, &Color4};
    const int level = prefs.GetInt(keys::Level);
    for (int i = 0; i < static_cast<int>(Btn.size()); i++) {
        Entity* button = world.Get(Btn[i]);
        if (!button) continue;
        // The button stays inactive while its number, owner and material are set, and is shown
        // again once they are in place.
        button->SetActive(false);
        MenuBtnHandler* handler = button->Get<MenuBtnHandler>();
        if (handler) {
            handler->lvlNum = i + 1;
            handler->MainMenu.id = GetEntity().Id();
        }
        bool reached = i <= level;
        // BandOf counts from 1 and the array from 0. With a stored level of 7, index 7 gets band 2
        // and so Color2, while index 8 gets ColorDisable.
        const MaterialRef& look = reached ? *bands[BandOf(i) - 1] : ColorDisable;
        if (button->mesh) button->mesh->material = look.index;
        // a map longer than the game's levels keeps the buttons past the last one shut
        bool open = reached && LevelExists(i + 1);
        if (Entity* widget = handler ? world.Get(handler->Btn) : nullptr; widget && widget->widget) {
            widget->widget->interactable = open;
            widget->widget->raycastTarget = open;
        }
        button->SetActive(true);
        // The button at the stored level gets the marker and the camera helper, both at its x and
        // z but at a fixed height of 0.6. From level 40 on the helper still moves, but no effect
        // is spawned.
        if (i == level) {
            Vec3 p = button->Position();
            Vec3 at{p.x, 0.6f, p.z};
            if (level <= 39) {
                if (Entity* fx = game.Spawn(ActiveBtnEffect, &at)) marker.id = fx->Id();
            }
            if (Entity* helper = world.Get(CamHelper)) helper->SetPosition(at);
        }
    }
    ChestManager();
    // Overrides the loop, which has just shown this button: the 41st appears only from a stored
    // level of 39. The size test lets shorter maps skip it.
    if (Btn.size() > 40) Show(Btn[40], level > 38);
    DressWornKit();
    Invoke("CamCancelTarget", 0.7f);
}

void MainMenuHandler::CamCancelTarget() {
    Entity* cam = GetGame().MainCamera();
    if (PanZoomCamera* pan = cam ? cam->Get<PanZoomCamera>() : nullptr) pan->SetEnabled(false);
}

// A chest not yet reached is left as the scene has it. For a reached one the stored key picks the
// look: 1 shows the empty chest and turns its collider off, anything else shows the coins and
// leaves the collider on for the tap. A level of 12 opens chests 1 and 2, as their thresholds are
// 5 and 12.
void MainMenuHandler::ChestManager() {
    World& world = GetGame().world;
    ProfileStore& prefs = GetGame().Prefs();
    const int level = prefs.GetInt(keys::Level);
    for (int k = 1; k <= 4; k++) {
        if (level < kChestLevel[k - 1]) continue;
        Chest c = ChestAt(k);
        Show(*c.closed, false);
        bool opened = prefs.GetInt(keys::ChestKey(k)) == 1;
        Show(*c.openCoin, !opened);
        Show(*c.openEmpty, opened);
        if (Entity* tap = world.Get(*c.trigger)) tap->SetColliderEnabled(!opened);
    }
}

// Stores each chest within the recovered level as opened, so the next ChestManager pass shows it
// empty and keeps its collider off.
void MainMenuHandler::AfterRecover() {
    ProfileStore& prefs = GetGame().Prefs();
    const int level = prefs.GetInt(keys::Level);
    for (int k = 1; k <= 4; k++) {
        if (level < kChestLevel[k - 1]) continue;
        Chest c = ChestAt(k);
        Show(*c.closed, false);
        Show(*c.openEmpty, true);
        prefs.SetInt(keys::ChestKey(k), 1);
    }
}

bool MainMenuHandler::LevelExists(int n) const {
    const std::vector<std::string>& names = GetGame().content.SceneNames();
    char name[16];
    std::snprintf(name, sizeof name, "%02d", n);
    // The level number is also the index in the scene list, so level 7 needs "07" at position 7.
    // The range tests must stand before names[n], since the && chain then stops before a read
    // outside the list.
    return n >= 1 && n < static_cast<int>(names.size()) && names[n] == name;
}

void MainMenuHandler::LoadGame(int x) {
    Game& game = GetGame();
    if (!LevelExists(x)) {
        game.log.Info("LoadGame: no level " + std::to_string(x));
        return;
    }
    ProfileStore& prefs = game.Prefs();
    Entity* canvas = game.world.Get(CamvasMenu);
    UiHandler* ui = canvas ? canvas->Get<UiHandler>() : nullptr;
    // Without a heart the shop opens instead, and neither the loading panel nor OldLvl is touched.
    if (prefs.GetInt(keys::Heart) < 1) {
        if (ui) ui->OpenHeartShop();
        return;
    }
    // Level x has index x - 1, and an index below the stored level was passed before. With 5
    // stored, x = 5 counts as a replay and x = 6 does not.
    if (x - 1 < prefs.GetInt(keys::Level)) prefs.SetInt(keys::OldLvl, 1);
    if (ui) ui->Show(ui->PanelLoading, true);
    game.scenes.LoadScene(x);
}

// The player's kit materials are shared with every scene: dressing them here, where every level
// is started, shows the worn colours in each level, also after an app restart.
void MainMenuHandler::DressWornKit() {
    Entity* canvas = GetGame().world.Get(CamvasMenu);
    Entity* panel = canvas ? canvas->FindBelow("PanelClothKit") : nullptr;
    if (ClothKitHandler* kit = panel ? panel->Get<ClothKitHandler>() : nullptr) kit->DressWorn();
}
