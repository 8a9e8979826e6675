#pragma once
// The upgrade panel: buys Force and Cut levels with coins. Neither ability may run far ahead of
// the other: Force at most two levels above Cut, Cut at most one above Force.

#include <vector>

#include "platform/Behaviour.h"

class AbilityHandler : public Behaviour {
public:
    static constexpr int kTopLevel = 9;

    EntityRef ForceCurrent;
    EntityRef ForceNext;
    EntityRef CutCurrent;
    EntityRef CutNext;
    Color unlockedColor{0.1f, 0.6f, 0.25f, 1};
    Color lockedColor{0.45f, 0.45f, 0.45f, 1};
    EntityRef UpgradeBtnF;
    EntityRef CoinTxtF;
    EntityRef LvlTxtF;
    EntityRef UpgradeBtnC;
    EntityRef CoinTxtC;
    EntityRef LvlTxtC;
    std::vector<int> upgradeCoin;

    AbilityHandler();
    const char* TypeName() const override { return "AbilityHandler"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() override { ChecBtnsState(); }

    void ChecBtnsState();
    void BtnUpGradeForce();
    void BtnUpGradeCut();

    // The lock rule, from the two stored levels.
    static bool ForceUsable(int force, int cut) { return force <= cut + 1; }
    static bool CutUsable(int force, int cut) { return cut <= force; }
    int PriceAt(int level) const;

private:
    void Upgrade(const char* key);
    void SetButton(const EntityRef& button, bool usable);
    void SetText(const EntityRef& r, const std::string& text);
    void SetFill(const EntityRef& r, float fill);
};
