/*
 * Moves its entity onto the ball at each fixed step, then turns the helper to the gate's centre
 * and the arrow to the aim target. References are looked up at each use, and a null result skips
 * just the step that needed it. Three methods registered by name show, hide or charge the arrow.
 */
#include "play/ArrowHandler.h"

#include "platform/Game.h"

ArrowHandler::ArrowHandler() {
    Method("ArrowTurnOn", [this] { ArrowTurnOn(); });
    Method("ArrowTurnOff", [this] { ArrowTurnOff(); });
    Method("ArrowFixForShoot", [this] { ArrowFixForShoot(); });
}

void ArrowHandler::Fields(FieldVisitor& v) {
    v.Field("Target", Target);
    v.Field("Ball", Ball);
    v.Field("Arrow", Arrow);
    v.Field("GateCenter", GateCenter);
    v.Field("CamHelper", CamHelper);
}

void ArrowHandler::FaceGate() {
    World& w = GetGame().world;
    Entity* helper = w.Get(CamHelper);
    Entity* gate = w.Get(GateCenter);
    if (helper && gate) helper->LookAt(gate->Position());
}

void ArrowHandler::OnEnable() { FaceGate(); }

void ArrowHandler::FixedUpdate() {
    World& w = GetGame().world;
    if (Entity* ball = w.Get(Ball)) GetEntity().SetPosition(ball->Position());
    FaceGate();
    Entity* arrow = w.Get(Arrow);
    Entity* target = w.Get(Target);
    if (arrow && target) arrow->LookAt(target->Position());
}

void ArrowHandler::ArrowTurnOn() {
    if (Entity* arrow = GetGame().world.Get(Arrow)) arrow->SetActive(true);
}

void ArrowHandler::ArrowTurnOff() {
    if (Entity* arrow = GetGame().world.Get(Arrow)) arrow->SetActive(false);
}

void ArrowHandler::ArrowFixForShoot() {
    Entity* arrow = GetGame().world.Get(Arrow);
    // The clip plays on the arrow's first child, so the order of the arrow's children matters.
    // With no arrow or no child, nothing happens.
    Entity* charge = arrow ? arrow->GetChild(0) : nullptr;
    if (charge) {
        charge->SetAnimatorEnabled(true);
        charge->Play("Charge");
    }
}
