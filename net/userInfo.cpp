#include "net/userInfo.h"

#include "platform/Entity.h"
#include "platform/Game.h"

userInfo* userInfo::instace = nullptr;

static void IntList(FieldVisitor& v, const char* name, std::vector<int>& list) {
    std::vector<float> f(list.begin(), list.end());
    v.Field(name, f);
    list.assign(f.begin(), f.end());
}

void userInfo::Fields(FieldVisitor& v) {
    v.Field("Id", Id);
    v.Field("Displayname", Displayname);
    v.Field("Email", Email);
    v.Field("level", level);
    v.Field("phonenumber", phonenumber);
    IntList(v, "CupReward", CupReward);
    v.Field("CupActive", CupActive);
    v.Field("CupButton", CupButton);
    IntList(v, "TournamnetDays", TournamnetDays);
    IntList(v, "TournamentReward", TournamentReward);
    std::string now = Now.ToString();
    v.Field("Now", now);
    v.Field("CupDateText", CupDateText);
    v.Field("TournamentText", TournamentText);
}

void userInfo::Awake() {
    if (instace && instace != this) return;  // the backend client destroys the duplicate entity
    instace = this;
}

void userInfo::OnDestroy() {
    if (instace == this) instace = nullptr;
}
