/*
 * Draws the account panel from the userInfo singleton each time it is enabled, and passes the
 * player's actions on: a new name goes to NetHandler, sign-in goes to the browser. A known e-mail
 * is what counts as signed in.
 */
#include "net/Account.h"

#include "net/LeaderboardBtn.h"
#include "net/NetHandler.h"
#include "net/Shell.h"
#include "net/userInfo.h"
#include "platform/Game.h"

Account::Account() {
    Method("ChangeName", [this] { ChangeName(); });
    Method("OpenLoginLink", [this] { OpenLoginLink(); });
}

void Account::Fields(FieldVisitor& v) {
    v.Field("DisplayName", DisplayName);
    v.Field("Login", Login);
    v.Field("LoginDone", LoginDone);
}

void Account::OnEnable() {
    Game& game = GetGame();
    userInfo* info = userInfo::instace;
    widgets::SetText(game, DisplayName, info ? info->Displayname : "");
    bool signedIn = info && !info->Email.empty();
    widgets::Show(game, LoginDone, signedIn);
    widgets::Show(game, Login, !signedIn);
    // The widget switched here is the parent of whichever entity is shown, so after sign-in the
    // parent of LoginDone no longer reacts.
    Entity* shown = game.world.Get(signedIn ? LoginDone : Login);
    if (Entity* parent = shown ? shown->Parent() : nullptr; parent && parent->widget) {
        parent->widget->interactable = !signedIn;
    }
    shell::Waiting(game, false);
}

void Account::ChangeName() {
    if (NetHandler::instace) NetHandler::instace->SetUserDisplayName(widgets::Text(GetGame(), DisplayName));
}

void Account::OpenLoginLink() {
    // NetHandler ends a configured address with a slash when it wakes, so the path is added
    // without one.
    if (NetHandler::instace && !NetHandler::instace->ServerAddress.empty()) {
        GetGame().links.OpenInBrowser(NetHandler::instace->ServerAddress + "api/gauth-consent");
    }
}
