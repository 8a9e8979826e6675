/*
 * Kicks a ball when it is tapped: Update detects the tap, and OnTap pushes and spins the ball
 * using random draws from the ranges set by f and t.
 */
#include "menu/MenuBallManager.h"

#include "platform/Game.h"
#include "platform/Picking.h"

MenuBallManager::MenuBallManager() { Method("OnTap", [this] { OnTap(); }); }

void MenuBallManager::Fields(FieldVisitor& v) {
    v.Field("rb", rb);
    v.Field("f", f);
    v.Field("t", t);
}

void MenuBallManager::Start() { rb.id = GetEntity().Id(); }

void MenuBallManager::Update() {
    if (TappedThisFrame(GetGame(), GetEntity())) OnTap();
}

void MenuBallManager::OnTap() {
    Game& game = GetGame();
    Entity* ball = game.world.Get(rb);
    if (!ball) return;
    // One value serves all three axes, so the push lies along their diagonal.
    float a = KickOf(game.random.Range(-f, f), f);
    float m = game.random.Range(-t, t);
    ball->AddForce({a, a, a});
    ball->AddTorque({m, m, m});
}
