#pragma once
// The user record the backend fills: the user's server data and the seven server settings of
// the Tournament, the Cup and the prize panels. Lives on the backend client's entity.

#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Time.h"

class userInfo : public Behaviour {
public:
    static userInfo* instace;

    std::string Id;
    std::string Displayname;
    std::string Token;  // never printed with the fields
    std::string Email;
    int level = 0;
    std::string phonenumber;
    std::vector<int> CupReward;
    bool CupActive = false;
    bool CupButton = false;
    std::vector<int> TournamnetDays;
    std::vector<int> TournamentReward;
    DateTime Now;  // the minimum date, a Monday, until the first time answer
    std::string CupDateText;
    std::string TournamentText;

    const char* TypeName() const override { return "userInfo"; }
    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
};
