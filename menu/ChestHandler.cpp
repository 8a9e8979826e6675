/*
 * Pays out one chest when its collider is tapped. Update looks for the tap, OnTap swaps the
 * chest's look, stores it as opened and adds the coins, and after a short delay OpenRate may offer
 * the rating panel.
 */
#include "menu/ChestHandler.h"

#include "menu/MainMenuHandler.h"
#include "platform/Game.h"
#include "platform/Picking.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"
#include "ui/UiHandler.h"

ChestHandler::ChestHandler() {
    Method("OnTap", [this] { OnTap(); });
    Method("OpenRate", [this] { OpenRate(); });
}

void ChestHandler::Fields(FieldVisitor& v) {
    v.Field("chest", chest);
    v.Field("CoinCollectEffect", CoinCollectEffect);
    v.Field("ChestCoin", ChestCoin);
    v.Field("ChestEmpty", ChestEmpty);
    v.Field("CanvasMenu", CanvasMenu);
    v.Field("done", done);
}

void ChestHandler::Update() {
    if (GetEntity().ColliderEnabled() && TappedThisFrame(GetGame(), GetEntity())) OnTap();
}

void ChestHandler::OnTap() {
    // Stops a second payment while this object lives; the key stored below lets the map turn the
    // collider off on later builds.
    if (done) return;
    done = true;
    Game& game = GetGame();
    World& world = game.world;
    if (Entity* fx = world.Get(CoinCollectEffect)) fx->SetActive(true);
    if (Entity* coins = world.Get(ChestCoin)) coins->SetActive(false);
    if (Entity* empty = world.Get(ChestEmpty)) empty->SetActive(true);
    ProfileStore& prefs = game.Prefs();
    if (!chest.empty()) prefs.SetInt(chest, 1);
    prefs.SetInt(keys::Coin, prefs.GetInt(keys::Coin) + MainMenuHandler::kChestCoins);
    if (UiHandler::instace) UiHandler::instace->SetCurrency();
    Invoke("OpenRate", 1);
}

void ChestHandler::OpenRate() {
    // The presence of the key counts as an answer, whatever its value; RateSystem writes it for
    // each answer.
    if (GetGame().Prefs().HasKey(keys::Rate)) return;
    if (UiHandler::instace) UiHandler::instace->OpenRatingPanel();
}
