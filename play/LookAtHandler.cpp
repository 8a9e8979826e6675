/*
 * Sets the height from the camera's z distance divided by heightRate and pins x to 0; a zero rate
 * would divide by zero, so it does nothing.
 */
#include "play/LookAtHandler.h"

#include "platform/Game.h"

void LookAtHandler::FixedUpdate() {
    Entity* cam = GetGame().MainCamera();
    if (!cam || heightRate == 0) return;
    Entity& e = GetEntity();
    float z = e.Position().z;
    e.SetPosition({0, (cam->Position().z - z) / heightRate, z});
}
