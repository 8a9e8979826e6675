#pragma once
// Every behaviour of the game, for content files to name; each area registers its own.
// The game's start calls it on a new Game (or through Runner::Options) before Boot.

#include "platform/BehaviourTypes.h"

void RegisterGameBehaviours(BehaviourTypes& types);
