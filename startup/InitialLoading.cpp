/*
 * Start drives the sequence and ends in a delayed call to LoadMenuScene, made by name. SeedProfile
 * runs only while the FirstStart key is not 1, and copies the values that Fields exposes by name
 * into the profile and the two kit materials.
 */
#include "startup/InitialLoading.h"

#include "platform/Game.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"

// The string must match the one Start passes to Invoke, since the delayed call finds the method by
// this name.
InitialLoading::InitialLoading() { Method("LoadMenuScene", [this] { LoadMenuScene(); }); }

void InitialLoading::Fields(FieldVisitor& v) {
    v.Field("StartHeart", StartHeart);
    v.Field("StartCoin", StartCoin);
    v.Field("StartCutLevel", StartCutLevel);
    v.Field("StartForceLevel", StartForceLevel);
    v.Field("ShirtStart", ShirtStart);
    v.Field("ShortsStart", ShortsStart);
    v.Field("PlayerShirtM", PlayerShirtM);
    v.Field("PlayerShortsM", PlayerShortsM);
}

void InitialLoading::Start() {
    Game& game = GetGame();
    game.analytics.Initialize();
    if (game.Prefs().GetInt(keys::FirstStart) != 1) {
        SeedProfile();
    }
    game.Prefs().DeleteKey(keys::TourType);
    if (!game.permissions.IsGranted(kNotificationPermission)) {
        game.permissions.Request(kNotificationPermission);
    }
    Invoke("LoadMenuScene", 1.5f);
}

void InitialLoading::SeedProfile() {
    Game& game = GetGame();
    ProfileStore& prefs = game.Prefs();
    prefs.SetInt(keys::Sfxviewer, 0);
    prefs.SetInt(keys::Heart, StartHeart);
    prefs.SetInt(keys::Coin, StartCoin);
    prefs.SetInt(keys::Cup, 0);
    prefs.SetInt(keys::CutLevel, StartCutLevel);
    prefs.SetInt(keys::ForceLevel, StartForceLevel);
    prefs.SetInt(keys::ShirtKey(0), 2);
    prefs.SetInt(keys::ShortsKey(0), 2);
    prefs.SetInt(keys::AbilityTut, 0);
    for (int k = 1; k <= 4; k++) {
        prefs.SetInt(keys::ChestKey(k), 0);
    }
    // A reference that yields no material is skipped, and the rest of the seeding goes on.
    if (Material* m = game.GetMaterial(PlayerShirtM)) {
        m->color = ShirtStart;
    }
    if (Material* m = game.GetMaterial(PlayerShortsM)) {
        m->color = ShortsStart;
    }
    // Set last: once it is 1, later starts skip seeding and keep the player's progress.
    prefs.SetInt(keys::FirstStart, 1);
}

void InitialLoading::LoadMenuScene() { GetGame().scenes.LoadScene("Menu"); }
