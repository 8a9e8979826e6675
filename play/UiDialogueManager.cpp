#include "play/UiDialogueManager.h"

#include "platform/Game.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"

UiDialogueManager::UiDialogueManager() {
    Method("ShootTxtDelayed", [this] { ShootTxtDelayed(); });
    Method("CallOff", [this] { CallOff(); });
}

void UiDialogueManager::Fields(FieldVisitor& v) {
    v.Field("RedEffect", RedEffect);
    v.Field("Shoot", Shoot);
    v.Field("CompGoal", CompGoal);
    v.Field("TrainGoal", TrainGoal);
    v.Field("CompPos", CompPos);
    v.Field("TrainPos", TrainPos);
    v.Field("called", called);
    v.Field("MissSave", MissSave);
    v.Field("MissBlock", MissBlock);
    v.Field("MissTackle", MissTackle);
    v.Field("MissObstacle", MissObstacle);
    v.Field("MissPost", MissPost);
    v.Field("MissWide", MissWide);
    v.Field("MissOver", MissOver);
    v.Field("MissOut", MissOut);
    v.Field("MissShort", MissShort);
    v.Field("missShown", missShown);
}

void UiDialogueManager::ShowAt(const std::vector<EntityRef>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    if (Entity* e = GetGame().world.Get(list[index])) e->SetActive(true);
}

void UiDialogueManager::ShowRandom(const std::vector<EntityRef>& list) {
    if (list.empty()) return;
    ShowAt(list, GetGame().random.Range(0, static_cast<int>(list.size())));
}

void UiDialogueManager::CompPosTxt() {
    ShowAt(CompPos, GetGame().Prefs().GetInt(keys::Part));
    called = true;
    Invoke("CallOff", 0.5f);
}

void UiDialogueManager::TrainPosTxt() {
    ShowAt(TrainPos, GetGame().Prefs().GetInt(keys::Part));
    called = true;
    Invoke("CallOff", 0.3f);
}

void UiDialogueManager::ShootTxt() { Invoke("ShootTxtDelayed", 0.1f); }

void UiDialogueManager::ShootTxtDelayed() {
    if (!called) ShowRandom(Shoot);
}

void UiDialogueManager::CompGoalTxt() { ShowRandom(CompGoal); }

void UiDialogueManager::TrainGoalTxt() { ShowRandom(TrainGoal); }

void UiDialogueManager::CallOff() { called = false; }

void UiDialogueManager::RedEffectOpen() {
    if (Entity* e = GetGame().world.Get(RedEffect)) e->SetActive(true);
}

void UiDialogueManager::MissTxt(Miss why) {
    const EntityRef* captions[] = {nullptr,    &MissSave, &MissBlock, &MissTackle, &MissObstacle,
                                   &MissPost, &MissWide, &MissOver,  &MissOut,    &MissShort};
    const EntityRef* caption = captions[static_cast<int>(why)];
    if (missShown || !caption) return;
    missShown = true;
    if (Entity* e = GetGame().world.Get(*caption)) e->SetActive(true);
}
