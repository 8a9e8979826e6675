#pragma once
// One row of a leaderboard panel: rank, name, score, time and the coin reward of its position.

#include <string>

#include "platform/Behaviour.h"

class LeaderboardBtn : public Behaviour {
public:
    EntityRef Name;
    EntityRef Rank;
    EntityRef ScoreNumber;
    EntityRef Sec;
    EntityRef Min;
    std::string Userid;
    EntityRef Goldnumber;  // inside the reward display, its parent
    Color Gold{255, 215, 0, 255};  // 8 bits a channel
    Color Silver{192, 192, 192, 255};
    Color Bronze{205, 127, 50, 255};

    LeaderboardBtn();
    const char* TypeName() const override { return "LeaderboardBtn"; }
    void Fields(FieldVisitor& v) override;

    void BestScoreSetinfo(int rank, const std::string& name, int level, float score, const std::string& userid,
                          bool weekly, int timee, int reward);
    void Clear();

    // "0.##": at most two decimals, no trailing zeros.
    static std::string ScoreText(float score);
};

// Small widget helpers shared by the online panels.
namespace widgets {
void SetText(Game& game, const EntityRef& r, const std::string& text);
std::string Text(Game& game, const EntityRef& r);
void Show(Game& game, const EntityRef& r, bool on);
void SetInteractable(Game& game, const EntityRef& r, bool on);
}  // namespace widgets
