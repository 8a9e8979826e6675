/*
 * Shows one level number on its button and, when LoadScene is invoked by its registered name,
 * passes that number to the main menu's handler, which does the loading.
 */
#include "menu/MenuBtnHandler.h"

#include "menu/MainMenuHandler.h"
#include "platform/Game.h"

MenuBtnHandler::MenuBtnHandler() { Method("LoadScene", [this] { LoadScene(); }); }

void MenuBtnHandler::Fields(FieldVisitor& v) {
    v.Field("Mat", Mat);
    v.Field("lvlNum", lvlNum);
    v.Field("lvlNumTxt", lvlNumTxt);
    v.Field("Btn", Btn);
    v.Field("MainMenu", MainMenu);
}

void MenuBtnHandler::OnEnable() {
    Entity* label = GetGame().world.Get(lvlNumTxt);
    if (label && label->widget) label->widget->text = FormatN0(lvlNum);
}

void MenuBtnHandler::LoadScene() {
    Entity* menu = GetGame().world.Get(MainMenu);
    if (MainMenuHandler* handler = menu ? menu->Get<MainMenuHandler>() : nullptr) handler->LoadGame(lvlNum);
}

std::string MenuBtnHandler::FormatN0(int n) {
    // Widened before negating, because the lowest int has no positive counterpart as an int.
    std::string digits = std::to_string(n < 0 ? -static_cast<long long>(n) : static_cast<long long>(n));
    std::string out;
    for (size_t i = 0; i < digits.size(); i++) {
        // For 1234 the comma goes in at i = 1, where three digits are left.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}
