/*
 * Runs a leaderboard panel for either the weekly or the Cup board. Enabling it requests the board
 * through NetHandler, whose answer fills the shared leaderboards object and then calls back here
 * to rebuild the rows. Scrolling near the end adds rows from that same list without a new request.
 * Drawing the player's own row comes last in each pass; it also stores the best score and time in
 * the profile and takes the waiting cover down.
 */
#include "net/LeaderBoard.h"

#include "net/LeaderboardBtn.h"
#include "net/NetHandler.h"
#include "net/Shell.h"
#include "net/leaderboards.h"
#include "net/userInfo.h"
#include "platform/Game.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"

LeaderBoard::LeaderBoard() {
    Method("checkBestScoreUserListPos", [this] { checkBestScoreUserListPos(); });
    Method("checkCupBestScoreUserListPos", [this] { checkCupBestScoreUserListPos(); });
}

void LeaderBoard::Fields(FieldVisitor& v) {
    v.Field("ListEndNum", ListEndNum);
    v.Field("Cup", Cup);
    v.Field("ButtonEnter", ButtonEnter);
    v.Field("ImageNotactive", ImageNotactive);
    v.Field("TextTime", TextTime);
    v.Field("BestWeeklyScoreUserLeaderboardParent", BestWeeklyScoreUserLeaderboardParent);
    v.Field("BestWeeklyScoreUserList", BestWeeklyScoreUserList);
    v.Field("BetWeekyScoreUserBtn", BetWeekyScoreUserBtn);
    v.Field("ButtonWeeklyPlayersScore", ButtonWeeklyPlayersScore);
}

// 0 = Sunday ... 6 = Saturday; the first day of the calendar, 0001-01-01, was a Monday.
static int WeekdayFromSunday(const DateTime& d) {
    // Whole days since that Monday. Adding one makes day 0 come out as 1, and day 6, a Sunday, as
    // (6 + 1) % 7 = 0.
    long long days = d.micros / 86400000000LL;
    return static_cast<int>((days + 1) % 7);
}

void LeaderBoard::OnEnable() {
    Game& game = GetGame();
    userInfo* info = userInfo::instace;
    NetHandler* net = NetHandler::instace;
    // No cover when no backend is configured: nothing would answer it.
    if (net && !net->ServerAddress.empty()) shell::Waiting(game, true);
    // Without a known player no board is requested. The client is rebuilt from the stored token
    // and the handshake started again, while the entry stays shut.
    if (!info || !net || info->Id.empty()) {
        if (net) {
            net->SetHttpeClient();
            net->launch();
        }
        widgets::Show(game, ButtonEnter, false);
        widgets::Show(game, ImageNotactive, true);
        return;
    }
    bool open = false;
    if (!Cup) {
        net->Bestuserweekly();
        // The settings list starts with Monday, so weekday d reads slot d - 1: Wednesday, 3, reads
        // slot 2. Sunday, 0, has no slot, and a list that is short or still empty leaves the day
        // closed.
        int d = WeekdayFromSunday(info->Now);
        open = d >= 1 && d - 1 < static_cast<int>(info->TournamnetDays.size()) && info->TournamnetDays[d - 1] == 1;
    } else {
        net->BestCupuserweekly();
        open = info->CupActive;
    }
    widgets::Show(game, ButtonEnter, open);
    widgets::Show(game, ImageNotactive, !open);
    if (!Cup) widgets::SetText(game, TextTime, info->TournamentText);
}

float LeaderBoard::ContentHeight() const {
    Entity* content = GetGame().world.Get(BestWeeklyScoreUserLeaderboardParent);
    return content && content->widget ? content->widget->offsetMax.y - content->widget->offsetMin.y : 0;
}

// Keeps the content's rectangle and the height known to the scroll view in step; both must change
// together when rows are added.
void LeaderBoard::SetContentHeight(float h) {
    Game& game = GetGame();
    if (Entity* content = game.world.Get(BestWeeklyScoreUserLeaderboardParent); content && content->widget) {
        content->widget->offsetMax.y = content->widget->offsetMin.y + h;  // grows downward from its top
    }
    if (Entity* view = game.world.Get(BestWeeklyScoreUserList); view && view->widget) view->widget->contentHeight = h;
}

// Null until the leaderboards object exists; the callers treat that as a board without rows.
static const std::vector<userleaderboardsList>* ListOf(bool cup) {
    if (!leaderboards::instace) return nullptr;
    return cup ? &leaderboards::instace->BestCupuserweeklyList : &leaderboards::instace->BestuserweeklyList;
}

// Starts over with a newly received board. At most ten rows are made at once, and CheckPos adds
// the others later.
void LeaderBoard::Rebuild(bool cup) {
    Game& game = GetGame();
    ListEndNum = 0;
    if (Entity* content = game.world.Get(BestWeeklyScoreUserLeaderboardParent)) {
        for (int i = 0; i < content->ChildCount(); i++) game.Destroy(*content->GetChild(i));
    }
    const auto* list = ListOf(cup);
    int n = list ? static_cast<int>(list->size()) : 0;
    int end = n > 10 ? 10 : n;
    AddRows(cup, 0, end);
    ListEndNum = end;
}

// Makes the rows from start up to, but not including, end. As end also sets the content height, it
// must be the total number of rows and not the number added. ListEndNum is left to the caller.
void LeaderBoard::AddRows(bool cup, int start, int end) {
    Game& game = GetGame();
    // Each row takes 105 units and 100 are spare, so ten rows give 1150.
    SetContentHeight(end * 105.0f + 100.0f);
    const auto* list = ListOf(cup);
    Entity* content = game.world.Get(BestWeeklyScoreUserLeaderboardParent);
    for (int i = start; list && content && i < end && i < static_cast<int>(list->size()); i++) {
        const userleaderboardsList& row = (*list)[i];
        float score = 0;
        if (!wire::FloatText(row.score, score)) break;  // a score that is no number ends the rows here
        Entity* made = game.Spawn(BetWeekyScoreUserBtn, nullptr, content);
        auto* btn = made ? static_cast<LeaderboardBtn*>(made->FindBehaviour("LeaderboardBtn")) : nullptr;
        if (!btn) break;
        // Rows stack downward below the content's top.
        if (made->widget) {
            // The row keeps its template's height and is only moved: the third one, i = 2, starts
            // at 2 * 105 + 50 = 260.
            float h = made->widget->offsetMax.y - made->widget->offsetMin.y;
            made->widget->offsetMin.y = i * 105.0f + 50.0f;
            made->widget->offsetMax.y = made->widget->offsetMin.y + h;
        }
        btn->BestScoreSetinfo(i + 1, row.username, row.Level, score, row.Userid, false, row.time, row.reward);
    }
    PlayerRow(cup);
}

void LeaderBoard::CheckPos(bool cup) {
    Game& game = GetGame();
    Entity* view = game.world.Get(BestWeeklyScoreUserList);
    const auto* list = ListOf(cup);
    // A scroll position of 0.05 or less counts as the end of the list.
    if (view && view->widget && list && view->widget->scrollPosition <= 0.05f) {
        int n = static_cast<int>(list->size());
        if (ListEndNum < n) {
            // A remainder of ten or fewer is added whole: with 25 rows, ListEndNum goes 10, 20,
            // 25.
            if (n - ListEndNum <= 10) {
                AddRows(cup, ListEndNum, n);
                ListEndNum = n;
            } else {
                AddRows(cup, ListEndNum, ListEndNum + 10);
                ListEndNum += 10;
            }
        }
    }
    PlayerRow(cup);
}

void LeaderBoard::PlayerRow(bool cup) {
    Game& game = GetGame();
    leaderboards* boards = leaderboards::instace;
    userInfo* info = userInfo::instace;
    if (!boards) return;
    const userleaderboardsList& me = cup ? boards->PlayerCupWeeklyScore : boards->PlayerWeeklyScore;
    ProfileStore& prefs = game.Prefs();
    prefs.DeleteKey(keys::BestScore);
    Entity* rowEntity = game.world.Get(ButtonWeeklyPlayersScore);
    auto* btn = rowEntity ? static_cast<LeaderboardBtn*>(rowEntity->FindBehaviour("LeaderboardBtn")) : nullptr;
    std::string name = info ? info->Displayname : "";
    std::string id = info ? info->Id : "";
    float score = 0;
    // The stored best score and time follow the board received last. When it has no readable score
    // for the player, both go back to 0 instead of keeping an older record.
    if (!me.score.empty() && wire::FloatText(me.score, score)) {
        if (btn) btn->BestScoreSetinfo(me.Rank, name, 0, score, id, false, me.time, 0);
        prefs.SetFloat(keys::BestScore, score);
        prefs.SetFloat(keys::BestTimer, static_cast<float>(me.time));
    } else {
        if (btn) btn->BestScoreSetinfo(me.Rank, name, 0, 0, id, false, me.time, 0);
        prefs.SetFloat(keys::BestScore, 0);
        prefs.SetFloat(keys::BestTimer, 0);
    }
    shell::Waiting(game, false);
}
