/*
 * Drives a defender by flags that FixedUpdate reads every physics step. DefenceStart sets run, and
 * the ball entering the trigger ends the run with a tackle or an attack. A wall defender instead
 * draws a random reaction, and a delayed call ends its jump.
 */
#include "opponents/AiAgent.h"

#include "opponents/Facing.h"
#include "platform/Game.h"

// WallDefenceAct schedules and cancels the call by this name, so the strings must match.
AiAgent::AiAgent() { Method("SetOffWallDefence", [this] { SetOffWallDefence(); }); }

void AiAgent::Fields(FieldVisitor& v) {
    v.Field("Ball", Ball);
    v.Field("speed", speed);
    v.Field("tackleMode", tackleMode);
    v.Field("attackMode", attackMode);
    v.Field("wallDefence", wallDefence);
    v.Field("run", run);
    v.Field("tackle", tackle);
    v.Field("attack", attack);
    v.Field("wdNotLook", wdNotLook);
}

void AiAgent::OnEnable() { TakeBallIfUnset(GetGame().world, Ball); }

void AiAgent::FixedUpdate() {
    Game& game = GetGame();
    Entity& self = GetEntity();
    // Turning comes before the step, so the step already follows the new heading.
    if (!tackle && !attack && !wdNotLook) TurnToBall(self, game.world.Get(Ball));
    if (run) self.SetPosition(self.Position() + self.Forward() * (speed * game.time.fixedDeltaTime));
}

void AiAgent::OnTriggerEnter(Entity& other) {
    if (wallDefence || other.tag != "Player") return;
    Entity& self = GetEntity();
    // With neither mode set, the run simply goes on.
    if (tackleMode) {
        self.SetBool("tackle", true);
        run = false;
        tackle = true;
    } else if (attackMode) {
        self.SetBool("attack", true);
        run = false;
        attack = true;
    }
}

void AiAgent::DefenceStart() {
    if (wallDefence) return;
    GetEntity().SetBool("run", true);
    run = true;
}

// Twenty draws of twenty-three jump, "stand" or "idle" style; in half of the jumps the defender
// stops turning toward the ball. A new draw restarts the half-second jump in full.
void AiAgent::WallDefenceAct() {
    Entity& self = GetEntity();
    int r = GetGame().random.Range(0, 23);
    if (r >= 20) {
        self.SetBool("notjump", true);
        return;
    }
    self.SetBool("j", true);
    self.SetBool(r <= 9 ? "stand" : "idle", true);
    // A draw of 12 gives "idle" and stops the turning; 7 gives "stand" and keeps it.
    if (r <= 4 || (r >= 10 && r <= 14)) wdNotLook = true;
    // Without this, a call left from an earlier jump could clear "j" midway through the new one.
    CancelInvoke("SetOffWallDefence");
    Invoke("SetOffWallDefence", 0.5f);
}

void AiAgent::SetOffWallDefence() { GetEntity().SetBool("j", false); }
