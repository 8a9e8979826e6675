#include "menu/MainMenuHandler.h"

#include "platform/Game.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"
#include "ui/UiHandler.h"

MainMenuHandler* MainMenuHandler::instace = nullptr;

MainMenuHandler::MainMenuHandler() {
    MethodInt("LoadGame", [this](int x) { LoadGame(x); });
    Method("SetMenu", [this] { SetMenu(); });
}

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

void MainMenuHandler::SetMenu() {
    Game& game = GetGame();
    game.time.timeScale = 1;
    ProfileStore& prefs = game.Prefs();
    prefs.SetInt(keys::Part, 0);
    prefs.SetInt(keys::Sfxviewer, 0);
    prefs.SetInt(keys::OldLvl, 0);
}

void MainMenuHandler::LoadGame(int x) {
    Game& game = GetGame();
    ProfileStore& prefs = game.Prefs();
    if (prefs.GetInt(keys::Heart) < 1) {
        game.log.Info("LoadGame: no heart left");
        return;
    }
    if (x - 1 < prefs.GetInt(keys::Level)) prefs.SetInt(keys::OldLvl, 1);
    Entity* canvas = game.world.Get(CamvasMenu);
    UiHandler* ui = canvas ? canvas->Get<UiHandler>() : nullptr;
    if (ui) ui->Show(ui->PanelLoading, true);
    game.scenes.LoadScene(x);
}
