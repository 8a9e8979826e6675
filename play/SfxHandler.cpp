#include "play/SfxHandler.h"

#include "platform/Game.h"

void SfxHandler::Fields(FieldVisitor& v) {
    v.Field("sfx", sfx);
    v.Field("timer", timer);
}

void SfxHandler::OnEnable() {
    Game& game = GetGame();
    if (!sfx.empty()) {
        if (Entity* e = game.world.Get(sfx[game.random.Range(0, static_cast<int>(sfx.size()))])) e->SetActive(true);
    }
    game.Destroy(GetEntity(), timer);
}
