/*
 * Collects the rows of the two weekly boards and the player's own entry on each. Both Add methods
 * go through AddRow, which uses the member Rank as the place of the next row, counted from 0, to
 * pick the reward and to save the first three names in the profile store. Rows are appended and
 * Rank is shared, so a board is filled from an empty list with Rank at 0, in rank order, and
 * finished before the other begins.
 */
#include "net/leaderboards.h"

#include "net/Wire.h"
#include "net/userInfo.h"
#include "platform/Game.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"

leaderboards* leaderboards::instace = nullptr;

void userleaderboardsList::Fields(FieldVisitor& v) {
    v.Field("Userid", Userid);
    v.Field("avatar", avatar);
    v.Field("username", username);
    v.Field("score", score);
    v.Field("Rank", Rank);
    v.Field("Level", Level);
    v.Field("time", time);
    v.Field("reward", reward);
}

void leaderboards::Fields(FieldVisitor& v) {
    FieldRecords(v, "BestuserweeklyList", BestuserweeklyList);
    // FieldRecords works on a vector, so the single entry travels in a list of one. It is copied
    // back only if exactly one record remains; otherwise the entry keeps its value.
    std::vector<userleaderboardsList> me{PlayerWeeklyScore};
    FieldRecords(v, "PlayerWeeklyScore", me);
    if (me.size() == 1) PlayerWeeklyScore = me[0];
    FieldRecords(v, "BestCupuserweeklyList", BestCupuserweeklyList);
    std::vector<userleaderboardsList> cupMe{PlayerCupWeeklyScore};
    FieldRecords(v, "PlayerCupWeeklyScore", cupMe);
    if (cupMe.size() == 1) PlayerCupWeeklyScore = cupMe[0];
    v.Field("Rank", Rank);
}

void leaderboards::Awake() {
    // The first live instance keeps the place; a later one leaves the pointer alone.
    if (instace && instace != this) return;
    instace = this;
}

void leaderboards::OnDestroy() {
    // A duplicate that goes away must not clear the pointer to the instance in use.
    if (instace == this) instace = nullptr;
}

// Text that is no 32-bit integer, empty text included, gives avatar 0 instead of losing the row.
static int AvatarOf(const std::string& text) {
    int a = 0;
    return wire::IntText(text, a) ? a : 0;
}

void leaderboards::AddRow(std::vector<userleaderboardsList>& list, const std::vector<int>& rewards,
                          const std::string& userid, const std::string& avatar, const std::string& username,
                          int Level, const std::string& score, int time) {
    userleaderboardsList row;
    row.Userid = userid;
    row.avatar = AvatarOf(avatar);
    row.username = username;
    row.score = score;
    row.Level = Level;
    row.time = time;
    ProfileStore& prefs = GetGame().Prefs();
    // The first row clears all three names, so a board of two rows leaves no third name from an
    // earlier one. Both boards write the same keys, so the board filled last supplies the names.
    if (Rank == 0) {
        prefs.DeleteKey(keys::Rank1);
        prefs.DeleteKey(keys::Rank2);
        prefs.DeleteKey(keys::Rank3);
        prefs.SetString(keys::Rank1, username);
    } else if (Rank == 1) {
        prefs.SetString(keys::Rank2, username);
    } else if (Rank == 2) {
        prefs.SetString(keys::Rank3, username);
    }
    // Places past the end of the reward table keep reward 0: with three rewards, the fourth row
    // has Rank 3 and gets none.
    if (Rank < static_cast<int>(rewards.size())) row.reward = rewards[Rank];
    list.push_back(row);
    Rank++;
}

// Returns a copy, empty without a userInfo, in which case rows are still added but with reward 0.
static std::vector<int> Rewards(bool cup) {
    if (!userInfo::instace) return {};
    return cup ? userInfo::instace->CupReward : userInfo::instace->TournamentReward;
}

void leaderboards::AddUserLeaderboardItems(const std::string& userid, const std::string& avatar,
                                           const std::string& username, int Level, const std::string& score,
                                           int time) {
    AddRow(BestuserweeklyList, Rewards(false), userid, avatar, username, Level, score, time);
}

void leaderboards::AddUserCupLeaderboardItems(const std::string& userid, const std::string& avatar,
                                              const std::string& username, int Level, const std::string& score,
                                              int time) {
    AddRow(BestCupuserweeklyList, Rewards(true), userid, avatar, username, Level, score, time);
}

// Leaves reward at 0, since only AddRow looks one up. The parameter Rank is the place passed in,
// not the member counter.
static userleaderboardsList Entry(const std::string& userid, const std::string& avatar, const std::string& username,
                                  int Level, const std::string& score, int Rank, int time) {
    userleaderboardsList row;
    row.Userid = userid;
    row.avatar = AvatarOf(avatar);
    row.username = username;
    row.score = score;
    row.Rank = Rank;
    row.Level = Level;
    row.time = time;
    return row;
}

void leaderboards::SetPlayerWeeklyscore(const std::string& userid, const std::string& avatar,
                                        const std::string& username, int Level, const std::string& score, int Rank,
                                        int time) {
    PlayerWeeklyScore = Entry(userid, avatar, username, Level, score, Rank, time);
}

void leaderboards::SetPlayerCupWeeklyscore(const std::string& userid, const std::string& avatar,
                                           const std::string& username, int Level, const std::string& score, int Rank,
                                           int time) {
    PlayerCupWeeklyScore = Entry(userid, avatar, username, Level, score, Rank, time);
}
