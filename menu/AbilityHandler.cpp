/*
 * Sells upgrades of two abilities for coins and redraws the panel from the stored levels. The
 * profile store holds both levels and the coin balance, so a purchase writes there first and then
 * has ChecBtnsState rebuild buttons, labels, prices and bars. Opening the panel runs the same
 * rebuild, which also repairs stored levels outside 0..kTopLevel. Levels are stored from 0 but
 * shown from 1.
 */
#include "menu/AbilityHandler.h"

#include <algorithm>

#include "platform/Game.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"
#include "ui/UiHandler.h"

AbilityHandler::AbilityHandler() {
    Method("ChecBtnsState", [this] { ChecBtnsState(); });
    Method("BtnUpGradeForce", [this] { BtnUpGradeForce(); });
    Method("BtnUpGradeCut", [this] { BtnUpGradeCut(); });
}

void AbilityHandler::Fields(FieldVisitor& v) {
    v.Field("ForceCurrent", ForceCurrent);
    v.Field("ForceNext", ForceNext);
    v.Field("CutCurrent", CutCurrent);
    v.Field("CutNext", CutNext);
    v.Field("unlockedColor", unlockedColor);
    v.Field("lockedColor", lockedColor);
    v.Field("UpgradeBtnF", UpgradeBtnF);
    v.Field("CoinTxtF", CoinTxtF);
    v.Field("LvlTxtF", LvlTxtF);
    v.Field("UpgradeBtnC", UpgradeBtnC);
    v.Field("CoinTxtC", CoinTxtC);
    v.Field("LvlTxtC", LvlTxtC);
    v.Field("upgradeCoin", upgradeCoin);
}

// Price of the step up from the given level. A level outside the table reads the nearest entry, so
// with 9 prices level 9 still gives the last one; an empty table makes the price 0.
int AbilityHandler::PriceAt(int level) const {
    if (upgradeCoin.empty()) return 0;
    return upgradeCoin[std::clamp(level, 0, static_cast<int>(upgradeCoin.size()) - 1)];
}

void AbilityHandler::SetButton(const EntityRef& button, bool usable) {
    Entity* e = GetGame().world.Get(button);
    if (!e) return;
    e->SetActive(true);
    if (!e->widget) return;
    e->widget->color = usable ? unlockedColor : lockedColor;
    e->widget->interactable = usable;
}

void AbilityHandler::SetText(const EntityRef& r, const std::string& text) {
    Entity* e = GetGame().world.Get(r);
    if (e && e->widget) e->widget->text = text;
}

void AbilityHandler::SetFill(const EntityRef& r, float fill) {
    Entity* e = GetGame().world.Get(r);
    if (e && e->widget) e->widget->fillAmount = std::clamp(fill, 0.0f, 1.0f);
}

void AbilityHandler::ChecBtnsState() {
    Game& game = GetGame();
    ProfileStore& prefs = game.Prefs();
    int force = prefs.GetInt(keys::ForceLevel);
    int cut = prefs.GetInt(keys::CutLevel);
    // A stored level above the top is written back as the top; a negative one as the first.
    if (force < 0) prefs.SetInt(keys::ForceLevel, force = 0);
    if (cut < 0) prefs.SetInt(keys::CutLevel, cut = 0);
    // Levels run from 0 to 9, so at 9 the button is hidden rather than shown as locked. A stored
    // 12 is first written back as 9.
    if (force > kTopLevel - 1) {
        if (force != kTopLevel) prefs.SetInt(keys::ForceLevel, force = kTopLevel);
        if (Entity* b = game.world.Get(UpgradeBtnF)) b->SetActive(false);
    } else {
        SetButton(UpgradeBtnF, ForceUsable(force, cut));
    }
    if (cut > kTopLevel - 1) {
        if (cut != kTopLevel) prefs.SetInt(keys::CutLevel, cut = kTopLevel);
        if (Entity* b = game.world.Get(UpgradeBtnC)) b->SetActive(false);
    } else {
        // Each button depends on both levels, which is why either purchase refreshes the pair.
        // With Force 2 and Cut 0 the Force button locks, as 2 > 0 + 1, while Cut stays open.
        SetButton(UpgradeBtnC, CutUsable(force, cut));
    }
    SetText(LvlTxtC, std::to_string(cut + 1) + "/10");
    SetText(LvlTxtF, std::to_string(force + 1) + "/10");
    SetText(CoinTxtF, std::to_string(PriceAt(force)));
    SetText(CoinTxtC, std::to_string(PriceAt(cut)));
    SetFill(ForceCurrent, (force + 1) / 10.0f);
    // The second bar reaches one tenth further than the first: level 3 fills 0.4 and 0.5. At level
    // 9 the sum of 1.1 is cut to 1 by SetFill.
    SetFill(ForceNext, (force + 1) / 10.0f + 0.1f);
    SetFill(CutCurrent, (cut + 1) / 10.0f);
    SetFill(CutNext, (cut + 1) / 10.0f + 0.1f);
}

void AbilityHandler::BtnUpGradeForce() { Upgrade(keys::ForceLevel); }
void AbilityHandler::BtnUpGradeCut() { Upgrade(keys::CutLevel); }

void AbilityHandler::Upgrade(const char* key) {
    ProfileStore& prefs = GetGame().Prefs();
    int level = prefs.GetInt(key);
    int price = PriceAt(level);
    UiHandler* ui = UiHandler::instace;
    // Too few coins lead to the shop and leave the profile unchanged.
    if (prefs.GetInt(keys::Coin) < price) {
        if (ui) ui->OpenShopPanelFromAbility();
        return;
    }
    prefs.SetInt(keys::Coin, prefs.GetInt(keys::Coin) - price);
    if (ui) ui->SetCurrency();
    prefs.SetInt(key, level + 1);
    ChecBtnsState();
}
