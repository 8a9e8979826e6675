/*
 * Spawns the zone's defender at Start, hands a chaser its settings, and later uses the stored
 * reference to set the defender going when the ball enters.
 */
#include "opponents/AIHandler.h"

#include "opponents/AiAgent.h"
#include "platform/Game.h"

void AIHandler::Fields(FieldVisitor& v) {
    v.Field("AiAgent", AiAgent);
    v.Field("AiAgentWD", AiAgentWD);
    v.Field("speed", speed);
    v.Field("tackleMode", tackleMode);
    v.Field("attackMode", attackMode);
    v.Field("wallDefence", wallDefence);
    v.Field("CurrentAgent", CurrentAgent);
}

void AIHandler::Start() {
    Entity& zone = GetEntity();
    Vec3 at = zone.Position();
    Entity* agent = GetGame().Spawn(wallDefence ? AiAgentWD : AiAgent, &at, &zone);
    if (!agent) return;
    CurrentAgent.id = agent->Id();
    ::AiAgent* defender = agent->Get<::AiAgent>();
    // A wall defender keeps the values it was spawned with.
    if (!defender || wallDefence) return;
    defender->speed = speed;
    // With both flags set, only tackleMode is passed on.
    if (tackleMode) {
        defender->tackleMode = true;
    } else if (attackMode) {
        defender->attackMode = true;
    }
}

void AIHandler::OnTriggerEnter(Entity& other) {
    if (other.tag != "Player") return;
    // The id is resolved at each entry; if no entity or no AiAgent is found, nothing happens.
    Entity* agent = GetGame().world.Get(CurrentAgent);
    ::AiAgent* defender = agent ? agent->Get<::AiAgent>() : nullptr;
    if (!defender) return;
    if (wallDefence) {
        defender->WallDefenceAct();
    } else {
        defender->DefenceStart();
    }
}
