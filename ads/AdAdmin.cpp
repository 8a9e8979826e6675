/*
 * Runs one rewarded-video request at a time. ShowAdBtn opens it, SetAgencyAndShow hands it to the
 * adapter named at AgencyNum, and the adapter answers through ShowNextAgency to try the next name
 * or SetResult to pay and close. The request number and the in-flight flag, read through Ticket
 * and Serving, tie an answer to the request it belongs to.
 */
#include "ads/AdAdmin.h"

#include "ads/AdiveryHandler.h"
#include "ads/TapsellHandler.h"
#include "platform/Game.h"
#include "ui/UiHandler.h"

AdAdmin::AdAdmin() {
    MethodInt("ShowAdBtn", [this](int t) { ShowAdBtn(t); });
    Method("ShowNextAgency", [this] { ShowNextAgency(); });
    Method("SetResult", [this] { SetResult(); });
}

void AdAdmin::Fields(FieldVisitor& v) {
    v.Field("Agency", Agency);
    v.Field("PlacementName", PlacementName);
    v.Field("LoadingPanel", LoadingPanel);
    v.Field("type", type);
    v.Field("AgencyNum", AgencyNum);
}

void AdAdmin::Start() {
    AgencyNum = 0;
    GetEntity().MarkResident();
}

static UiHandler* ShellOf(Game& game) {
    Entity* canvas = game.world.Find("CanvasMenu");
    return canvas ? canvas->Get<UiHandler>() : nullptr;
}

// The waiting cover of the UI shell, looked up afresh: the shell belongs to the scene.
void AdAdmin::ShowCover(bool on) {
    UiHandler* shell = ShellOf(GetGame());
    LoadingPanel = shell ? shell->UI_Loading : EntityRef{};
    if (Entity* cover = GetGame().world.Get(LoadingPanel)) cover->SetActive(on);
}

void AdAdmin::ShowAdBtn(int Adtyps) {
    ShowCover(true);
    type = Adtyps;
    AgencyNum = 0;
    // Raised before an adapter is called, because LoadAd and Request copy Ticket() as they begin.
    // Answers to the earlier request then fail Serving. The type is set before the call too, since
    // the Tapsell adapter reads it from here.
    request++;
    inFlight = true;
    SetAgencyAndShow();
}

void AdAdmin::SetAgencyAndShow() {
    if (AgencyNum < 0 || AgencyNum >= static_cast<int>(Agency.size())) return;
    const std::string& name = Agency[AgencyNum];
    if (name == "Tapsell") {
        if (auto* t = GetEntity().Get<TapsellHandler>()) t->SetUnitCode();
    } else if (name == "Adivery") {
        if (auto* a = GetEntity().Get<AdiveryHandler>()) a->LoadAd(type);
    }
}

void AdAdmin::ShowNextAgency() {
    // With two names, a failure at 0 tries index 1, and a failure at 1 gives 2, which ends the
    // request.
    AgencyNum++;
    if (AgencyNum < static_cast<int>(Agency.size())) {
        SetAgencyAndShow();
        return;
    }
    // every network failed: the cover stays until its own time-out
    AgencyNum = 0;
    inFlight = false;
}

void AdAdmin::SetResult() {
    ShowCover(false);
    AgencyNum = 0;
    // Cleared before paying, so a second event of the same request fails Serving and pays nothing.
    inFlight = false;
    UiHandler* shell = ShellOf(GetGame());
    if (!shell) return;
    if (type == 0) {
        shell->getreward();
        return;
    }
    // the kit panel pays the colour of its last tap, through the methods its buttons also reach
    const char* pay = type == 1 ? "shirtVideoReward" : type == 2 ? "ShortvideoReward" : nullptr;
    Entity* kitPanel = GetGame().world.Get(shell->PanelClothKit);
    if (!pay || !kitPanel) return;
    for (const auto& b : kitPanel->Behaviours()) {
        if (b->HasMethod(pay)) {
            b->CallMethod(pay);
            return;
        }
    }
}

bool AdAdmin::Serving(int ticket, const std::string& network) const {
    return inFlight && ticket == request && AgencyNum < static_cast<int>(Agency.size()) && Agency[AgencyNum] == network;
}
