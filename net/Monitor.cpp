/*
 * Puts the three names stored in the profile into their labels, at the start and on each call of
 * setRanks. It requests nothing itself, so it shows whatever was stored last.
 */
#include "net/Monitor.h"

#include "net/LeaderboardBtn.h"
#include "platform/Game.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"

void Monitor::Fields(FieldVisitor& v) {
    v.Field("Rank1", Rank1);
    v.Field("Rank2", Rank2);
    v.Field("Rank3", Rank3);
}

void Monitor::setRanks() {
    Game& game = GetGame();
    widgets::SetText(game, Rank1, game.Prefs().GetString(keys::Rank1));
    widgets::SetText(game, Rank2, game.Prefs().GetString(keys::Rank2));
    widgets::SetText(game, Rank3, game.Prefs().GetString(keys::Rank3));
}
