#pragma once
// A leaderboard panel (the Tournament entry panel or the Cup's): asks for its board when it
// opens, shows the rows ten at a time as the player scrolls, the player's own row, and whether
// the mode takes entries now.

#include "platform/Behaviour.h"

class LeaderBoard : public Behaviour {
public:
    int ListEndNum = 0;
    bool Cup = false;
    EntityRef ButtonEnter;
    EntityRef ImageNotactive;
    EntityRef TextTime;
    EntityRef BestWeeklyScoreUserLeaderboardParent;
    EntityRef BestWeeklyScoreUserList;
    TemplateRef BetWeekyScoreUserBtn;
    EntityRef ButtonWeeklyPlayersScore;

    LeaderBoard();
    const char* TypeName() const override { return "LeaderBoard"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;

    void createWeeklyBestScoreUserLeaderboard() { Rebuild(false); }
    void createCupWeeklyBestScoreUserLeaderboard() { Rebuild(true); }
    void AddWeeklyuserleaderboardList(int start, int end) { AddRows(false, start, end); }
    void AddCupWeeklyuserleaderboardList(int start, int end) { AddRows(true, start, end); }
    void checkBestScoreUserListPos() { CheckPos(false); }
    void checkCupBestScoreUserListPos() { CheckPos(true); }
    void PlayerWeeklyBestscoreRank() { PlayerRow(false); }
    void PlayerCupWeeklyBestscoreRank() { PlayerRow(true); }

    float ContentHeight() const;

private:
    void Rebuild(bool cup);
    void AddRows(bool cup, int start, int end);
    void CheckPos(bool cup);
    void PlayerRow(bool cup);
    void SetContentHeight(float h);
};
