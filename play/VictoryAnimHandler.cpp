#include "play/VictoryAnimHandler.h"

#include "platform/Game.h"
#include "play/SceneHandler.h"

void VictoryAnimHandler::Start() {
    Game& game = GetGame();
    if (!game.world.Get(SceneHandler)) {
        if (Entity* e = game.world.Find("SceneHandler")) SceneHandler.id = e->Id();
    }
    Entity& e = GetEntity();
    e.SetInteger("VicNum", game.random.Range(0, 3));
    e.SetAnimatorEnabled(true);
}

void VictoryAnimHandler::Update() {
    if (!GetGame().input.GetPointer(Input::kPrimary)) return;
    Entity* e = GetGame().world.Get(SceneHandler);
    if (::SceneHandler* sh = e ? e->Get<::SceneHandler>() : nullptr) sh->OpenFinalPanel();
}
