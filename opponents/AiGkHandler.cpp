#include "opponents/AiGkHandler.h"

#include "opponents/Facing.h"
#include "platform/Game.h"

void AiGkHandler::Fields(FieldVisitor& v) {
    v.Field("Ball", Ball);
    v.Field("i", i);
    v.Field("run", run);
    v.Field("groundShoot", groundShoot);
    v.Field("runSpeed", runSpeed);
    v.Field("startLongJump", startLongJump);
    v.Field("startShortJump", startShortJump);
}

void AiGkHandler::OnEnable() {
    run = false;
    groundShoot = false;
    TakeBallIfUnset(GetGame().world, Ball);
}

// Running out: a step along his facing, then a fresh heading at the ball.
void AiGkHandler::FixedUpdate() {
    if (!run) return;
    Game& game = GetGame();
    Entity& self = GetEntity();
    self.SetPosition(self.Position() + self.Forward() * (runSpeed * game.time.fixedDeltaTime));
    TurnToBall(self, game.world.Get(Ball));
}

void AiGkHandler::OnTriggerEnter(Entity& other) {
    if (!run || other.tag != "Player") return;
    GetEntity().SetBool("tackle", true);
    run = false;
}

// Lifted shots have symmetric bands; for ground shots exactly -S already dives right while +S
// stays in the middle.
const char* AiGkHandler::ChooseDive() const {
    const float L = startLongJump;
    const float S = startShortJump;
    if (run) return "run";
    if (groundShoot) {
        if (i <= -S) return "RightDown";
        if (i > S) return "LeftDown";
        return "MiddleDown";
    }
    if (i < -L) return "RightLong";
    if (i < -S) return "RightShort";
    if (i > L) return "LeftLong";
    if (i > S) return "LeftShort";
    return "MiddleUp";
}

void AiGkHandler::GkAct() { GetEntity().SetBool(ChooseDive(), true); }

// A penalty is a guess: each of six dives takes ten of the sixty-four draws; on the other four
// he stays.
void AiGkHandler::GkActPenalty() {
    static const char* const kDives[] = {"RightDown", "LeftDown",  "RightLong",
                                         "RightShort", "LeftLong", "LeftShort"};
    int r = GetGame().random.Range(0, 64);
    if (r < 60) GetEntity().SetBool(kDives[r / 10], true);
}
