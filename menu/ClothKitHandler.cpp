/*
 * Runs two like colour pickers, shirt and shorts, through shared helpers that take a Side, a
 * bundle of references to one picker's colours, buttons, material and key function. The stored
 * state of each colour drives the display: 0 is locked, 1 owned, 2 worn. A tap remembers its index
 * and then either tints the material or asks the ad entity for a video. The reward methods turn
 * the remembered index into the worn colour.
 */
#include "menu/ClothKitHandler.h"

#include "platform/Game.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"
#include "ui/UiHandler.h"

ClothKitHandler::ClothKitHandler() {
    Method("SetBtnsAndPlayerCloth", [this] { SetBtnsAndPlayerCloth(); });
    MethodInt("BtnShirt", [this](int i) { BtnShirt(i); });
    MethodInt("BtsShorts", [this](int i) { BtsShorts(i); });
    Method("shirtVideoReward", [this] { shirtVideoReward(); });
    Method("ShortvideoReward", [this] { ShortvideoReward(); });
}

void ClothKitHandler::Fields(FieldVisitor& v) {
    v.Field("ShirtColor", ShirtColor);
    v.Field("ShortsColor", ShortsColor);
    v.Field("ShirtBtn", ShirtBtn);
    v.Field("ShortsBtn", ShortsBtn);
    v.Field("PlayerShirtM", PlayerShirtM);
    v.Field("PlayerShortsM", PlayerShortsM);
    v.Field("shirtnumber", shirtnumber);
    v.Field("shortnumber", shortnumber);
}

std::string ClothKitHandler::keys_shirt(int i) { return keys::ShirtKey(i); }
std::string ClothKitHandler::keys_shorts(int i) { return keys::ShortsKey(i); }

void ClothKitHandler::OnEnable() {
    if (UiHandler* ui = UiHandler::instace) {
        const std::vector<Color>& palette = ui->Colors;
        // The lists only grow, so with a shorter palette the entries past its end keep their own
        // colours.
        if (ShirtColor.size() < palette.size()) ShirtColor.resize(palette.size());
        if (ShortsColor.size() < palette.size()) ShortsColor.resize(palette.size());
        for (size_t k = 0; k < palette.size(); k++) {
            ShirtColor[k] = palette[k];
            ShortsColor[k] = palette[k];
        }
    }
    SetBtnsAndPlayerCloth();
}

void ClothKitHandler::Tint(MaterialRef& m, const Color& c) {
    if (Material* mat = GetGame().GetMaterial(m)) mat->color = c;
}

void ClothKitHandler::Refresh(Side s) {
    World& world = GetGame().world;
    ProfileStore& prefs = GetGame().Prefs();
    for (size_t i = 0; i < s.colors.size(); i++) {
        Entity* button = i < s.buttons.size() ? world.Get(s.buttons[i]) : nullptr;
        if (button && button->widget) button->widget->color = s.colors[i];
        Entity* lock = button ? button->GetChild(0) : nullptr;
        int state = prefs.GetInt(s.key(static_cast<int>(i)));
        if (lock) lock->SetActive(state == 0);
        // a badge on the worn colour, where the button has one
        if (Entity* worn = button ? button->FindChild("Worn") : nullptr) worn->SetActive(state == 2);
        // Colours without a button get this far too, so the worn one still reaches the material.
        // It also replaces a colour that was only tried on.
        if (state == 2) Tint(s.material, s.colors[i]);
    }
}

void ClothKitHandler::SetBtnsAndPlayerCloth() {
    Refresh(Shirts());
    Refresh(Shorts());
}

void ClothKitHandler::AskForVideo(int type) {
    Entity* ads = GetGame().world.Find("DontDestroy");
    if (!ads) {
        GetGame().log.Info("kit: no ad entity for a video");
        return;
    }
    for (const auto& b : ads->Behaviours()) {
        // The ad entity is reached by method name, so this panel needs to know no type of it. The
        // first behaviour that has the method takes the call, and the number tells shirt from
        // shorts.
        if (b->HasMethod("ShowAdBtn")) {
            b->CallMethodInt("ShowAdBtn", type);
            return;
        }
    }
}

void ClothKitHandler::Tap(Side s, int i, int& last, int videoType) {
    if (i < 0 || i >= static_cast<int>(s.colors.size())) return;
    // Stored before the ownership test because the reward method reads it to learn which colour
    // was won. Tapping an owned colour moves it as well.
    last = i;
    if (GetGame().Prefs().GetInt(s.key(i)) == 0) {
        AskForVideo(videoType);
        return;
    }
    // Trying on an owned colour writes nothing to the profile, so the next Refresh goes back to
    // the worn one.
    Tint(s.material, s.colors[i]);
}

void ClothKitHandler::BtnShirt(int i) { Tap(Shirts(), i, shirtnumber, kVideoShirt); }
void ClothKitHandler::BtsShorts(int i) { Tap(Shorts(), i, shortnumber, kVideoShorts); }

void ClothKitHandler::Reward(Side s, int won) {
    if (won < 0 || won >= static_cast<int>(s.colors.size())) return;
    ProfileStore& prefs = GetGame().Prefs();
    Tint(s.material, s.colors[won]);
    // The colour worn so far drops to owned before the new one is set to 2, which keeps a single
    // worn colour per side. States 2, 1, 0 with index 2 won become 1, 1, 2.
    for (size_t a = 0; a < s.colors.size(); a++) {
        if (prefs.GetInt(s.key(static_cast<int>(a))) == 2) prefs.SetInt(s.key(static_cast<int>(a)), 1);
    }
    prefs.SetInt(s.key(won), 2);
    SetBtnsAndPlayerCloth();
}

void ClothKitHandler::shirtVideoReward() { Reward(Shirts(), shirtnumber); }
void ClothKitHandler::ShortvideoReward() { Reward(Shorts(), shortnumber); }

// Reads the palette straight from the shell rather than from ShirtColor and ShortsColor, which
// OnEnable fills, so it works before the panel has been opened.
void ClothKitHandler::DressWorn() {
    UiHandler* ui = UiHandler::instace;
    if (!ui) return;
    ProfileStore& prefs = GetGame().Prefs();
    for (int i = 0; i < static_cast<int>(ui->Colors.size()); i++) {
        if (prefs.GetInt(keys::ShirtKey(i)) == 2) Tint(PlayerShirtM, ui->Colors[i]);
        if (prefs.GetInt(keys::ShortsKey(i)) == 2) Tint(PlayerShortsM, ui->Colors[i]);
    }
}
