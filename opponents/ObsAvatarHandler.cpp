/*
 * Enables the figure's animator when the ball enters, with an optional sound.
 */
#include "opponents/ObsAvatarHandler.h"

#include "platform/Game.h"

void ObsAvatarHandler::OnTriggerEnter(Entity& other) {
    if (other.tag != "Player") return;
    GetEntity().SetAnimatorEnabled(true);
    if (Sfx.IsSet()) GetGame().Spawn(Sfx);
}
