#include "play/VictoryHandler.h"

#include "platform/Game.h"

void VictoryHandler::OnEnable() {
    Game& game = GetGame();
    for (const EntityRef& c : Cam) {
        if (Entity* e = game.world.Get(c)) e->SetActive(false);
    }
    if (Cam.empty()) return;
    if (Entity* e = game.world.Get(Cam[game.random.Range(0, static_cast<int>(Cam.size()))])) e->SetActive(true);
}
