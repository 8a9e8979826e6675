/*
 * Turns one leaderboard entry into the texts of its row, and provides the widget helpers that
 * other online panels call. The score loses its trailing zeros, the time is split into minutes and
 * seconds, and the reward display is hidden when there is no reward. The first three ranks also
 * tint the row.
 */
#include "net/LeaderboardBtn.h"

#include <cmath>
#include <cstdio>

#include "platform/Game.h"

namespace widgets {

// Like the other helpers here, it does nothing when the reference leads to no entity, so callers
// need no checks of their own.
void SetText(Game& game, const EntityRef& r, const std::string& text) {
    Entity* e = game.world.Get(r);
    if (e && e->widget) e->widget->text = text;
}

std::string Text(Game& game, const EntityRef& r) {
    Entity* e = game.world.Get(r);
    return e && e->widget ? e->widget->text : "";
}

void Show(Game& game, const EntityRef& r, bool on) {
    if (Entity* e = game.world.Get(r)) e->SetActive(on);
}

void SetInteractable(Game& game, const EntityRef& r, bool on) {
    Entity* e = game.world.Get(r);
    if (e && e->widget) e->widget->interactable = on;
}

}  // namespace widgets

LeaderboardBtn::LeaderboardBtn() {
    Method("Clear", [this] { Clear(); });
}

void LeaderboardBtn::Fields(FieldVisitor& v) {
    v.Field("Name", Name);
    v.Field("Rank", Rank);
    v.Field("ScoreNumber", ScoreNumber);
    v.Field("Sec", Sec);
    v.Field("Min", Min);
    v.Field("Userid", Userid);
    v.Field("Goldnumber", Goldnumber);
    v.Field("Gold", Gold);
    v.Field("Silver", Silver);
    v.Field("Bronze", Bronze);
}

std::string LeaderboardBtn::ScoreText(float score) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(score));
    std::string s = buf;
    // Zeros go first, then a bare point: 12.50 becomes 12.5, and 3.00 becomes 3. Without the test
    // for a point, 100 would lose its zeros.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A small negative score such as -0.001 prints as -0.00 and has been cut to -0 by now.
    if (s == "-0") s = "0";
    return s;
}

static std::string TwoDigits(long long n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld", n);
    return buf;
}

void LeaderboardBtn::BestScoreSetinfo(int rank, const std::string& name, int level, float score,
                                      const std::string& userid, bool weekly, int timee, int reward) {
    Game& game = GetGame();
    widgets::SetText(game, Rank, std::to_string(rank));
    widgets::SetText(game, Name, name);
    Userid = userid;
    widgets::SetText(game, ScoreNumber, ScoreText(score));
    if (Entity* gold = game.world.Get(Goldnumber)) {
        // The whole display is switched and not just its number, so the parent is used where there
        // is one.
        Entity* display = gold->Parent() ? gold->Parent() : gold;
        if (reward <= 0) {
            display->SetActive(false);
        } else {
            display->SetActive(true);
            widgets::SetText(game, Goldnumber, std::to_string(reward));
        }
    }
    // A negative time counts as zero. Minutes are not wrapped into hours: 3725 seconds show as 62
    // and 05.
    long long t = timee < 0 ? 0 : timee;
    widgets::SetText(game, Sec, TwoDigits(t % 60));
    widgets::SetText(game, Min, TwoDigits(t / 60));
    // Ranks beyond the third leave the colour as it is. The tints hold channels up to 255, while
    // the widget gets them scaled to 0 to 1.
    const Color* tint = rank == 1 ? &Gold : rank == 2 ? &Silver : rank == 3 ? &Bronze : nullptr;
    if (tint && GetEntity().widget) {
        GetEntity().widget->color = Color(tint->r / 255.0f, tint->g / 255.0f, tint->b / 255.0f, tint->a / 255.0f);
    }
}

void LeaderboardBtn::Clear() {
    Game& game = GetGame();
    widgets::SetText(game, Rank, "");
    widgets::SetText(game, Name, "");
    widgets::SetText(game, ScoreNumber, "");
    Userid.clear();
}
