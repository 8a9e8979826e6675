#include "device/ConnectionError.h"

#include "platform/Game.h"

ConnectionError::ConnectionError() { Method("OkBtn", [this] { OkBtn(); }); }

// The resident entities that the start-up scene creates. "DontDestroy" (the ad dispatcher) and
// "NetHandler" (the backend client) are among them, or the restart would leave two of each.
static const char* const kResident[] = {"AdAdmin", "Gamemanager", "BannerManager", "socket", "DontDestroy", "NetHandler"};

void ConnectionError::OkBtn() {
    Game& game = GetGame();
    for (const char* name : kResident) {
        // every entity of the name, active or not
        while (Entity* e = game.world.FindPath(name)) {
            if (e->IsDying()) break;
            game.Destroy(*e);
        }
    }
    game.scenes.LoadScene("01-LoadingScene");
}
