#pragma once
// The level's flow: activates the part stored under "part", shows its score line and match
// clock, starts the crowd, dresses the opponents apart from the player's kit, plays the
// victory and then reloads the scene for the next part or opens the level's final panel.

#include <vector>

#include "platform/Behaviour.h"

// The score line and match time at which a part starts.
struct results {
    int team1 = 0;  // the opponents
    int team2 = 0;  // the player's team
    float time = 0;

    void Fields(FieldVisitor& v) {
        v.Field("team1", team1, 0, 99);
        v.Field("team2", team2, 0, 99);
        v.Field("time", time, 0.0f, 35999.0f);  // the clock shows up to 599:59
    }
};

class SceneHandler : public Behaviour {
public:
    bool training = false;
    int AiShirt = 0;
    int AiShorts = 0;
    MaterialRef GKKit;
    MaterialRef AiShirtMat;
    MaterialRef AiShortsMat;
    Color GKColor;
    std::vector<EntityRef> Part;
    EntityRef Victory;
    TemplateRef SfxViewers;
    TemplateRef SfxTraining;
    int PlayerShirtForUi = 0;
    int t = 0;
    bool finalPanel = false;
    std::vector<results> result;

    SceneHandler();
    const char* TypeName() const override { return "SceneHandler"; }
    void Fields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void VictoryShow();
    void OpenFinalPanel();
    void CheckClothKit();

    // "45:07": whole minutes and seconds of the clock one second ahead, two digits at least.
    static std::string ClockText(float time);

private:
    bool InTournament() const;
};
