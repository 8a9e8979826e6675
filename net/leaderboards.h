/*
 * Holds both boards in memory as lists in the order their rows were added, next to one separate
 * entry for the player on each. The Add methods append and advance Rank, while the Set methods
 * replace the player's entry whole and leave Rank alone.
 */
#pragma once
// The two weekly boards as received (Tournament and Cup) and the player's own entry on each.
// Lives on the backend client's entity.

#include <string>
#include <vector>

#include "platform/Behaviour.h"

// One record type serves both uses: a board row takes its place from its position in the list, the
// player's entry from its Rank.
struct userleaderboardsList {
    std::string Userid;
    int avatar = 0;
    std::string username;
    std::string score;  // as received: a decimal number in text
    int Rank = 0;       // only the player's own entry has one
    int Level = 0;
    int time = 0;
    // Looked up by place when a board row is added; stays 0 in the player's own entry.
    int reward = 0;

    void Fields(FieldVisitor& v);
};

class leaderboards : public Behaviour {
public:
    // Set in Awake and cleared in OnDestroy, so it is null outside that span.
    static leaderboards* instace;

    std::vector<userleaderboardsList> BestuserweeklyList;
    userleaderboardsList PlayerWeeklyScore;
    std::vector<userleaderboardsList> BestCupuserweeklyList;
    userleaderboardsList PlayerCupWeeklyScore;
    // Place of the next row to add, from 0, shared by both boards; not the player's rank.
    int Rank = 0;

    const char* TypeName() const override { return "leaderboards"; }
    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    void AddUserLeaderboardItems(const std::string& userid, const std::string& avatar, const std::string& username,
                                 int Level, const std::string& score, int time);
    void SetPlayerWeeklyscore(const std::string& userid, const std::string& avatar, const std::string& username,
                              int Level, const std::string& score, int Rank, int time);
    void AddUserCupLeaderboardItems(const std::string& userid, const std::string& avatar, const std::string& username,
                                    int Level, const std::string& score, int time);
    void SetPlayerCupWeeklyscore(const std::string& userid, const std::string& avatar, const std::string& username,
                                 int Level, const std::string& score, int Rank, int time);

private:
    void AddRow(std::vector<userleaderboardsList>& list, const std::vector<int>& rewards, const std::string& userid,
                const std::string& avatar, const std::string& username, int Level, const std::string& score, int time);
};
