/*
 * Records that the rating prompt was answered, then either opens the store page or simply goes
 * back; both paths end in the UI shell's Backbtn when the shell exists.
 */
#include "device/RateSystem.h"

#include "platform/Game.h"
#include "platform/ProfileStore.h"
#include "profile/ProfileKeys.h"
#include "ui/UiHandler.h"

RateSystem::RateSystem() {
    MethodInt("RateBtn", [this](int v) { RateBtn(v); });
    Method("intent", [this] { intent(); });
}

void RateSystem::RateBtn(int Value) {
    // written first, so the prompt never returns whatever the store does
    GetGame().Prefs().SetInt(keys::Rate, 1);
    if (Value == 4 || Value == 5) {
        intent();
    } else if (UiHandler::instace) {
        UiHandler::instace->Backbtn();
    }
}

void RateSystem::intent() {
    Game& game = GetGame();
    Intent view;
    view.setAction(Intent::ACTION_VIEW);
    view.setData(Uri::parse(kStorePage));
    // A page that fails to open is only logged, so the step back below still happens.
    if (!game.activity.startActivity(view)) game.log.Info("rate: the store page does not open; the game goes on");
    if (UiHandler::instace) UiHandler::instace->Backbtn();
}
