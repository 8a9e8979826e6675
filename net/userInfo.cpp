/*
 * Publishes one live user record through a static pointer and lists its values for a field
 * visitor.
 */
#include "net/userInfo.h"

#include "platform/Entity.h"
#include "platform/Game.h"

userInfo* userInfo::instace = nullptr;

void userInfo::Fields(FieldVisitor& v) {
    v.Field("Id", Id);
    v.Field("Displayname", Displayname);
    v.Field("Email", Email);
    v.Field("level", level);
    v.Field("phonenumber", phonenumber);
    v.Field("CupReward", CupReward);
    v.Field("CupActive", CupActive);
    v.Field("CupButton", CupButton);
    v.Field("TournamnetDays", TournamnetDays);
    v.Field("TournamentReward", TournamentReward);
    // The visitor works on a local text copy, so Now itself stays unchanged.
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
    // A rejected duplicate must not clear the pointer to the first instance.
    if (instace == this) instace = nullptr;
}
