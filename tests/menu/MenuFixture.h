#pragma once
// The real menu scene on the build's content, with a profile set up by each test, driven by hand.

#include <string>

#include "../game/GameFixture.h"
#include "menu/MainMenuHandler.h"
#include "profile/ProfileKeys.h"
#include "ui/UiHandler.h"

class MenuTest : public GameFixture {
protected:
    // A new run of the app on the same data directory.
    void Boot(uint64_t seed = 1) { Start(seed); }
    void Seed(int level, int coin = 100, int heart = 5) {
        ProfileStore& p = Prefs();
        p.SetInt(keys::FirstStart, 1);
        p.SetInt(keys::Level, level);
        p.SetInt(keys::Coin, coin);
        p.SetInt(keys::Heart, heart);
        p.SetInt(keys::ForceLevel, 0);
        p.SetInt(keys::CutLevel, 0);
        p.SetInt(keys::ShirtKey(0), 2);
        p.SetInt(keys::ShortsKey(0), 2);
        for (int k = 1; k <= 4; k++) p.SetInt(keys::ChestKey(k), 0);
    }
    // Boots, seeds the profile and opens the menu.
    void OpenMenu(int level, int coin = 100, int heart = 5) {
        Boot();
        Seed(level, coin, heart);
        LoadMenu();
    }
    void LoadMenu() {
        std::string error;
        ASSERT_TRUE(G().scenes.LoadNow("Menu", error)) << error;
        runner->Frames(1);
    }
    Entity& E(const std::string& path) {
        Entity* e = G().world.FindPath(path);
        EXPECT_NE(e, nullptr) << path;
        static Entity* none = nullptr;
        return e ? *e : *none;
    }
    bool Active(const std::string& path) {
        Entity* e = G().world.FindPath(path);
        return e && e->ActiveInHierarchy();
    }
    MainMenuHandler& Menu() { return *MainMenuHandler::instace; }
    std::string MaterialOf(const std::string& path) {
        Entity& e = E(path);
        if (!e.mesh || e.mesh->material < 0) return "";
        return G().content.Materials()[e.mesh->material].name;
    }
    // Puts the menu camera over the map, looking at the given world depth, with the main panel
    // out of the way.
    void LookAtMap(float z) {
        E("CanvasMenu/MainPanel").SetActive(false);
        Entity* cam = G().MainCamera();
        ASSERT_NE(cam, nullptr);
        cam->SetPosition({0, cam->Position().y, z - 3.6f});
        runner->Frames(1);
    }
};
