#pragma once
// The Cup entry panel: a player's phone number is verified once (number, code from the
// backend, code back) before the way into the Cup shows. A resend timer of 120 seconds.

#include <string>

#include "platform/Behaviour.h"

class ZorovoCup : public Behaviour {
public:
    EntityRef Register;
    EntityRef PhoneNumber;
    EntityRef EnterCode;
    EntityRef Enter;
    EntityRef ImageRules;
    EntityRef InputFieldPhonenumber;
    EntityRef InputFieldverification;
    EntityRef WrongCode;
    EntityRef ButtonResendcode;
    EntityRef CupDateText;
    EntityRef Timer;
    std::string phonenumber;
    float time = 120;
    bool StartTimer = false;

    ZorovoCup();
    const char* TypeName() const override { return "ZorovoCup"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;

    void ActivePanel(const EntityRef& obj);
    void OpenPhoneNumber();
    void OpenEnterCode();
    void ResendCode();
    void SendCode();
    void verificationConfirmed();
    void verificationError();
    void OpenImageRules();
    void CloseImageRules();

    static std::string TimerText(float seconds);  // "mm:ss"
};
