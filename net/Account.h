#pragma once
// The account panel: the display name, and the way to sign in with an external account
// through the backend's consent page in the browser.

#include "platform/Behaviour.h"

class Account : public Behaviour {
public:
    EntityRef DisplayName;
    EntityRef Login;
    EntityRef LoginDone;

    Account();
    const char* TypeName() const override { return "Account"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;

    void ChangeName();
    void OpenLoginLink();
};
