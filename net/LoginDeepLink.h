#pragma once
// Receives the sign-in link (from the start of the game or later, in any scene) and sends the
// sign-in code it carries to the backend. Neither the code nor the link is ever logged.

#include <string>

#include "platform/Behaviour.h"

class LoginDeepLink : public Behaviour {
public:
    static LoginDeepLink* Instance;

    std::string deeplinkURL;

    const char* TypeName() const override { return "LoginDeepLink"; }
    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    void onDeepLinkActivated(const std::string& url);
    // The sign-in code of a link: the text between the first "?" and the next, percent-decoded.
    // False when the link has no "?".
    static bool CodeOf(const std::string& url, std::string& code);
};
