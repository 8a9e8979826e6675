/*
 * Spawns the sound template on ball contact, if one is set.
 */
#include "opponents/ObsHandler.h"

#include "platform/Game.h"

void ObsHandler::OnCollisionEnter(Entity& other) {
    if (other.tag != "Player" || !Sfx.IsSet()) return;
    GetGame().Spawn(Sfx);
}
