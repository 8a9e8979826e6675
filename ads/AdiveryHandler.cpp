/*
 * Serves one rewarded-ad request at a time through the Adivery SDK. LoadAd picks the placement,
 * swaps in a new listener and starts a timed routine that shows the ad. Events travel from the
 * listener through OnMain to the On... methods, and Report passes the outcome to AdAdmin. The
 * serial guards against this adapter's older requests, the ticket against requests the dispatcher
 * has left behind.
 */
#include "ads/AdiveryHandler.h"

#include "ads/AdAdmin.h"
#include "platform/Game.h"

AdiveryHandler::AdiveryHandler() { MethodInt("LoadAd", [this](int t) { LoadAd(t); }); }

void AdiveryHandler::Fields(FieldVisitor& v) {
    v.Field("Unit_Code", Unit_Code);
    v.Field("Type", Type);
}

void AdiveryHandler::Start() { GetGame().ads.adivery.Configure(GetGame().ads.ids.adiveryAppId); }

void AdiveryHandler::OnDestroy() {
    if (listener) GetGame().ads.adivery.RemoveListener(listener);
    listener.reset();
}

AdAdmin* AdiveryHandler::Admin() const { return GetEntity().Get<AdAdmin>(); }

// Work for the main thread, run there if the adapter still exists and the event belongs to its
// latest request and placement. Called on the SDK's thread: it touches no adapter state.
static void OnMain(Game* game, EntityId self, int serial, std::string placementId,
                   std::function<void(AdiveryHandler&)> work) {
    // The entity is captured by id and looked up when the work runs, because it may be destroyed
    // between the post and that moment.
    game->mainThread.Post([game, self, serial, placementId, work] {
        Entity* e = game->world.Get(self);
        AdiveryHandler* a = e ? e->Get<AdiveryHandler>() : nullptr;
        if (!a || !a->IsCurrent(serial, placementId)) return;
        work(*a);
    });
}

void AdiveryHandler::LoadAd(int type) {
    Game& game = GetGame();
    AdiverySdk& sdk = game.ads.adivery;
    Type = type;
    if (type == 0) Unit_Code = game.ads.ids.adiveryHeartPlacement;
    else if (type == 1 || type == 2) Unit_Code = game.ads.ids.adiveryKitPlacement;
    // Raised before the listener is replaced: events of the old listener that are already queued
    // for the main thread carry the old number and fail IsCurrent.
    int s = ++serial;
    AdAdmin* admin = Admin();
    ticket = admin ? admin->Ticket() : 0;
    sdk.PrepareRewardedAd(Unit_Code);

    if (listener) sdk.RemoveListener(listener);
    listener = std::make_shared<AdiveryListener>();
    Game* g = &game;
    EntityId self = GetEntity().Id();
    listener->SubscribeError([g, self, s](const std::string& placementId, const std::string& reason) {
        OnMain(g, self, s, placementId, [placementId, reason](AdiveryHandler& a) { a.OnError(placementId, reason); });
    });
    listener->SubscribeRewardedLoaded([g, self, s](const std::string& placementId) {
        OnMain(g, self, s, placementId, [placementId](AdiveryHandler& a) { a.OnRewardedLoaded(placementId); });
    });
    listener->SubscribeRewardedClosed([g, self, s](const AdiveryReward& reward) {
        OnMain(g, self, s, reward.placementId, [reward](AdiveryHandler& a) { a.OnRewardedClosed(reward); });
    });
    sdk.AddListener(listener);

    // Drops the wait of an earlier request, which would otherwise wake and show an ad for the
    // Unit_Code that this call has just changed.
    StopAllRoutines();
    auto waited = std::make_shared<bool>(false);  // the scheduler calls copies of the step
    // The step runs twice: the first call sets the flag and asks for the wait, the second shows
    // the ad if it is loaded and finishes.
    StartRoutine([this, waited] {
        if (!*waited) {
            *waited = true;
            return Wait::ForRealSeconds(2);
        }
        AdiverySdk& ads = GetGame().ads.adivery;
        if (ads.IsLoaded(Unit_Code)) ads.Show(Unit_Code);
        return Wait::Finish();
    });
}

bool AdiveryHandler::IsCurrent(int forSerial, const std::string& placementId) const {
    return forSerial == serial && placementId == Unit_Code;
}

void AdiveryHandler::Report(bool earned) {
    AdAdmin* admin = Admin();
    // Refuses the report once the dispatcher has opened a newer request, moved on to another
    // network or closed this one.
    if (!admin || !admin->Serving(ticket, "Adivery")) return;
    if (earned) admin->SetResult();
    else admin->ShowNextAgency();
}

// Nothing to do here, since the routine in LoadAd asks IsLoaded itself when its wait is over.
void AdiveryHandler::OnRewardedLoaded(const std::string&) {}

void AdiveryHandler::OnRewardedClosed(const AdiveryReward& reward) {
    if (reward.isRewarded) Report(true);
}

void AdiveryHandler::OnError(const std::string&, const std::string& error) {
    GetGame().log.Info("onError " + error);
    Report(false);
}
