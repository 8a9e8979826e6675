#pragma once
// The backend client's calls into the UI shell and the menu. The shell (UiHandler::instace)
// is reached by the names of its methods and fields, so the online code neither needs nor
// breaks a shell that lacks a panel: a missing one is skipped.

class Entity;
class Game;

namespace shell {

// The entity of the shell's EntityRef field of that name; null when absent.
Entity* Ref(Game& game, const char* field);
// A method of UiHandler::instace (or of MainMenuHandler::instace); false when absent.
bool Call(const char* method);
bool CallInt(const char* method, int arg);
bool CallMenu(const char* method);
// Shows or hides the waiting cover UI_Loading.
void Waiting(Game& game, bool on);

}  // namespace shell
