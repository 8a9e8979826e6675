#pragma once
// The captions of a level: the start caption of each part, the prompt to shoot, the cheer
// after a goal, the red flash when an attempt is cut short, and what ended an attempt that
// scored no goal.

#include <vector>

#include "platform/Behaviour.h"

// What ended an attempt without a goal, in the order of the captions.
enum class Miss { None, Save, Block, Tackle, Obstacle, Post, Wide, Over, Out, Short };

class UiDialogueManager : public Behaviour {
public:
    EntityRef RedEffect;
    std::vector<EntityRef> Shoot;
    std::vector<EntityRef> CompGoal;
    std::vector<EntityRef> TrainGoal;
    std::vector<EntityRef> CompPos;
    std::vector<EntityRef> TrainPos;
    bool called = false;
    EntityRef MissSave, MissBlock, MissTackle, MissObstacle, MissPost, MissWide, MissOver, MissOut, MissShort;
    bool missShown = false;  // one miss caption per attempt

    UiDialogueManager();
    const char* TypeName() const override { return "UiDialogueManager"; }
    void Fields(FieldVisitor& v) override;

    void CompPosTxt();
    void TrainPosTxt();
    void ShootTxt();
    void ShootTxtDelayed();
    void CompGoalTxt();
    void TrainGoalTxt();
    void CallOff();
    void RedEffectOpen();
    void MissTxt(Miss why);

private:
    void ShowAt(const std::vector<EntityRef>& list, int index);
    void ShowRandom(const std::vector<EntityRef>& list);
};
