/*
 * Forwards calls to the UI and the menu through their static instace pointers. Each call reads the
 * pointer afresh and tests it first, so nothing here holds on to an object between calls.
 */
#include "net/Shell.h"

#include "menu/MainMenuHandler.h"
#include "platform/Game.h"
#include "ui/UiHandler.h"

namespace shell {

static UiHandler* Ui() { return UiHandler::instace; }

// Null when there is no UI to ask, so a caller tests the result.
Entity* PanelOf(Game& game, Panel p) {
    if (!Ui()) return nullptr;
    switch (p) {
        case Panel::TournamentEnter: return game.world.Get(Ui()->TournamentEnter);
        case Panel::CupLeaderboard: return game.world.Get(Ui()->CupLeaderboard);
        case Panel::CupEnter: return game.world.Get(Ui()->CupEnter);
    }
    return nullptr;
}

void Waiting(Game& game, bool on) {
    if (Ui()) Ui()->Show(Ui()->UI_Loading, on);
}

void OpenNoInternet() {
    if (Ui()) Ui()->OpenNoInternet();
}

void OpenServerMaintenance() {
    if (Ui()) Ui()->OpenServerMaintenance();
}

void SetCurrency() {
    if (Ui()) Ui()->SetCurrency();
}

void ZorovoBtnModeActive() {
    if (Ui()) Ui()->ZorovoBtnModeActive();
}

void OpenCupReward(int rank, const std::vector<int>& rewards) {
    if (Ui()) Ui()->OpenCupReward(rank, rewards);
}

void OpenTourReward(int rank, const std::vector<int>& rewards) {
    if (Ui()) Ui()->OpenTourReward(rank, rewards);
}

// The menu part runs even when there is no UI. AfterRecover is reached by its name as text, so
// renaming it there means changing the string here.
void ReloadAccountPanel() {
    if (Ui()) {
        Ui()->Backbtn();
        Ui()->OpenAccountPanel();
    }
    if (MainMenuHandler::instace) {
        MainMenuHandler::instace->CallMethod("AfterRecover");
        MainMenuHandler::instace->SetMenu();
    }
}

}  // namespace shell
