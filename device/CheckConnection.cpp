/*
 * Compares the network state with the banner entity that the shared UiHandler names; the two
 * visited fields play no part in that decision.
 */
#include "device/CheckConnection.h"

#include "platform/Game.h"
#include "ui/UiHandler.h"

void CheckConnection::Fields(FieldVisitor& v) {
    v.Field("internetlosttime", internetlosttime);
    v.Field("internetconnection", internetconnection);
}

void CheckConnection::Update() {
    UiHandler* shell = UiHandler::instace;
    if (!shell) return;
    Entity* banner = GetGame().world.Get(shell->NoInternetIngame);
    // Without a handler or a banner entity this update does nothing, and the next one looks both
    // up afresh.
    if (!banner) return;
    bool offline = !GetGame().network.Reachable();
    // Calls SetActive only on a change: offline with the banner already active does nothing.
    if (banner->ActiveSelf() != offline) banner->SetActive(offline);
}
