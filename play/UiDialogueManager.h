#pragma once
// The captions of a level: the start caption of each part, the prompt to shoot, the cheer
// after a goal and the red flash when an attempt is cut short.

#include <vector>

#include "platform/Behaviour.h"

class UiDialogueManager : public Behaviour {
public:
    EntityRef RedEffect;
    std::vector<EntityRef> Shoot;
    std::vector<EntityRef> CompGoal;
    std::vector<EntityRef> TrainGoal;
    std::vector<EntityRef> CompPos;
    std::vector<EntityRef> TrainPos;
    bool called = false;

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

private:
    void ShowAt(const std::vector<EntityRef>& list, int index);
    void ShowRandom(const std::vector<EntityRef>& list);
};
