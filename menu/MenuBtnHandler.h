#pragma once
// One level button of the map: shows its level number and starts that level when tapped.

#include <string>

#include "platform/Behaviour.h"

class MenuBtnHandler : public Behaviour {
public:
    MaterialRef Mat;
    int lvlNum = 0;
    EntityRef lvlNumTxt;
    EntityRef Btn;
    EntityRef MainMenu;

    MenuBtnHandler();
    const char* TypeName() const override { return "MenuBtnHandler"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;

    void LoadScene();

    // A whole number with digit grouping ("1,234").
    static std::string FormatN0(int n);
};
