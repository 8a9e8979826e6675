#pragma once
// The kit panel: shirt and shorts colours of the player's side from one palette. An owned colour
// can be tried on; a locked one is won by a rewarded video, and the colour tapped last is the
// one the video pays for. Exactly one shirt and one shorts colour are worn ("shirt"N = 2).

#include <string>
#include <vector>

#include "platform/Behaviour.h"

class ClothKitHandler : public Behaviour {
public:
    static constexpr int kVideoShirt = 1;
    static constexpr int kVideoShorts = 2;

    std::vector<Color> ShirtColor;
    std::vector<Color> ShortsColor;
    std::vector<EntityRef> ShirtBtn;
    std::vector<EntityRef> ShortsBtn;
    MaterialRef PlayerShirtM;
    MaterialRef PlayerShortsM;
    int shirtnumber = 0;
    int shortnumber = 0;

    ClothKitHandler();
    const char* TypeName() const override { return "ClothKitHandler"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;

    void SetBtnsAndPlayerCloth();
    void BtnShirt(int i);
    void BtsShorts(int i);
    void shirtVideoReward();
    void ShortvideoReward();

    // Colours the player's materials in the worn colours of the shell's palette.
    void DressWorn();

private:
    struct Side {
        std::vector<Color>& colors;
        std::vector<EntityRef>& buttons;
        MaterialRef& material;
        std::string (*key)(int);
    };
    Side Shirts() { return {ShirtColor, ShirtBtn, PlayerShirtM, keys_shirt}; }
    Side Shorts() { return {ShortsColor, ShortsBtn, PlayerShortsM, keys_shorts}; }
    static std::string keys_shirt(int i);
    static std::string keys_shorts(int i);
    void Refresh(Side s);
    void Tap(Side s, int i, int& last, int videoType);
    void Reward(Side s, int won);
    void Tint(MaterialRef& m, const Color& c);
    void AskForVideo(int type);
};
