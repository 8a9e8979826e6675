/*
 * Tracks the ball until shoot or run is set, and turns the ball's entry into the keeper's run-out.
 */
#include "opponents/GkCenterHandler.h"

#include "opponents/AiGkHandler.h"
#include "opponents/Facing.h"
#include "platform/Game.h"

void GkCenterHandler::Fields(FieldVisitor& v) {
    v.Field("Ball", Ball);
    v.Field("shoot", shoot);
    v.Field("AiGkAgent", AiGkAgent);
    v.Field("run", run);
}

void GkCenterHandler::OnEnable() {
    run = false;
    TakeBallIfUnset(GetGame().world, Ball);
}

void GkCenterHandler::Update() {
    if (shoot || run) return;
    TurnToBall(GetEntity(), GetGame().world.Get(Ball));
}

void GkCenterHandler::OnTriggerEnter(Entity& other) {
    if (other.tag != "Player") return;
    // Set before the lookup, so turning stops even without a keeper.
    run = true;
    Entity* keeper = GetGame().world.Get(AiGkAgent);
    AiGkHandler* gk = keeper ? keeper->Get<AiGkHandler>() : nullptr;
    if (!gk) return;
    // Must precede GkAct, because ChooseDive would otherwise pick a dive from i.
    gk->run = true;
    gk->GkAct();
}
