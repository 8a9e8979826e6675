#pragma once
// The rewarded-video dispatcher on the resident entity "DontDestroy": asks the networks of
// Agency in turn for a video of a reward type, shows the waiting cover meanwhile, and pays the
// reward (0 hearts, 1 the shirt colour, 2 the shorts colour last tapped) when a network reports
// that it was earned. The network adapters on the same entity report back through
// ShowNextAgency and SetResult.

#include <string>
#include <vector>

#include "platform/Behaviour.h"

class AdAdmin : public Behaviour {
public:
    std::vector<std::string> Agency;  // "Tapsell", "Adivery", in order of preference
    std::string PlacementName;
    EntityRef LoadingPanel;
    int type = 0;

    AdAdmin();
    const char* TypeName() const override { return "AdAdmin"; }
    void Fields(FieldVisitor& v) override;
    void Start() override;

    void ShowAdBtn(int Adtyps);
    void ShowNextAgency();
    void SetResult();

    // The request an adapter serves, taken when it is handed the request. An adapter reports
    // only while its ticket is the one in flight and its network is the one being tried, so a
    // late event of an earlier request never moves or pays the current one.
    int Ticket() const { return request; }
    bool Serving(int ticket, const std::string& network) const;
    int AgencyNumber() const { return AgencyNum; }

private:
    void SetAgencyAndShow();
    void ShowCover(bool on);

    int AgencyNum = 0;
    int request = 0;
    bool inFlight = false;
};
