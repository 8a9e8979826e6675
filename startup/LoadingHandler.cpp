/*
 * Counts down by frame time, then deactivates its own entity.
 */
#include "startup/LoadingHandler.h"

#include "platform/Game.h"

void LoadingHandler::Update() {
    time -= GetGame().time.deltaTime;
    if (time <= 0) {
        GetEntity().SetActive(false);
    }
}
