/*
 * Asks the game at Start to destroy the entity after the delay.
 */
#include "platform/AutoDestroy.h"

#include "platform/Game.h"

void AutoDestroy::Start() { GetGame().Destroy(GetEntity(), seconds); }
