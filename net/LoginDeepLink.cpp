/*
 * Takes sign-in links, cuts the code out of each and hands it to NetHandler. The first instance to
 * wake becomes the shared one, subscribes to links and unsubscribes when destroyed.
 */
#include "net/LoginDeepLink.h"

#include "net/NetHandler.h"
#include "platform/Game.h"

LoginDeepLink* LoginDeepLink::Instance = nullptr;

void LoginDeepLink::Fields(FieldVisitor& v) {
    // deeplinkURL carries a sign-in code: it is kept, never printed.
    (void)v;
}

void LoginDeepLink::Awake() {
    if (Instance) return;  // this copy stays inert
    Instance = this;
    Game& game = GetGame();
    game.links.Subscribe(this, [this](const std::string& url) { onDeepLinkActivated(url); });
    // The link that started the game came before there was a subscriber, so it is handled
    // directly.
    if (!game.links.launchUrl.empty()) {
        onDeepLinkActivated(game.links.launchUrl);
    } else {
        deeplinkURL = "[none]";
    }
    GetEntity().MarkResident();
}

void LoginDeepLink::OnDestroy() {
    // An inert copy never subscribed and must not clear the shared pointer.
    if (Instance != this) return;
    GetGame().links.Unsubscribe(this);
    Instance = nullptr;
}

bool LoginDeepLink::CodeOf(const std::string& url, std::string& code) {
    size_t q = url.find('?');
    if (q == std::string::npos) return false;
    size_t next = url.find('?', q + 1);
    // In x?4%2Fab?y the marks are at 1 and 8, so six characters are taken and decode to 4/ab.
    code = PercentDecode(url.substr(q + 1, next == std::string::npos ? std::string::npos : next - q - 1));
    return true;
}

void LoginDeepLink::onDeepLinkActivated(const std::string& url) {
    Game& game = GetGame();
    game.log.Info("Deeeeeeeeeeeeep5");
    deeplinkURL = url;
    std::string code;
    if (!CodeOf(url, code)) return;
    game.log.AddSecret(code);
    if (NetHandler::instace) NetHandler::instace->SetRegisterGmail(code);
}
