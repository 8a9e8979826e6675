#pragma once
// The Adivery adapter on the ad entity: prepares a rewarded ad for the request's placement with
// a fresh listener, shows it if it is ready 2 seconds (real time) later, and turns the SDK's
// events into a failure (AdAdmin.ShowNextAgency) or an earned reward (AdAdmin.SetResult). The
// SDK raises its events on its own thread; each is handed to the main thread first. The
// listener of an earlier request is taken off the SDK, and its events never report.

#include <memory>
#include <string>

#include "platform/AdiverySdk.h"
#include "platform/Behaviour.h"

class AdAdmin;

class AdiveryHandler : public Behaviour {
public:
    std::shared_ptr<AdiveryListener> listener;
    std::string Unit_Code;

    AdiveryHandler();
    const char* TypeName() const override { return "AdiveryHandler"; }
    void Fields(FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;

    void LoadAd(int type);
    void OnRewardedLoaded(const std::string& placementId);
    void OnRewardedClosed(const AdiveryReward& reward);
    void OnError(const std::string& placementId, const std::string& error);
    // An event of this adapter's latest request, for its placement.
    bool IsCurrent(int serial, const std::string& placementId) const;

private:
    AdAdmin* Admin() const;
    void Report(bool earned);

    int Type = 0;
    int serial = 0;  // this adapter's latest request
    int ticket = 0;  // the dispatcher's request it serves
};
