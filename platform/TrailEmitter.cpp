/*
 * Counts scaled time down between drops and measures each move from the last dot, so slow motion
 * adds up until it reaches minStep.
 */
#include "platform/TrailEmitter.h"

#include "platform/Game.h"

void TrailEmitter::Fields(FieldVisitor& v) {
    v.Field("Dot", Dot);
    v.Field("interval", interval);
    v.Field("minStep", minStep);
    v.Field("wait", wait);
}

void TrailEmitter::Update() {
    Game& game = GetGame();
    wait -= game.time.deltaTime;
    if (wait > 0) return;
    wait = interval;
    Vec3 p = GetEntity().Position();
    if (dropped && (p - last).Length() < minStep) return;
    last = p;
    dropped = true;
    game.Spawn(Dot, &p);
}
