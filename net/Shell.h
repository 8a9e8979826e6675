#pragma once
// The backend client's calls into the UI shell (UiHandler::instace) and the menu
// (MainMenuHandler::instace); each does nothing when the scene has no such object.

#include <vector>

class Entity;
class Game;

namespace shell {

enum class Panel { TournamentEnter, CupLeaderboard, CupEnter };
Entity* PanelOf(Game& game, Panel p);

void Waiting(Game& game, bool on);  // the waiting cover UI_Loading
void OpenNoInternet();
void OpenServerMaintenance();
void SetCurrency();
void ZorovoBtnModeActive();
void OpenCupReward(int rank, const std::vector<int>& rewards);
void OpenTourReward(int rank, const std::vector<int>& rewards);
void ReloadAccountPanel();  // closes and reopens the account panel, refreshes the map

}  // namespace shell
