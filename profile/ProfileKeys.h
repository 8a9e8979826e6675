#pragma once
// Every key the game keeps in its profile. The text is what lands in the store, so it
// must never change once players have saved it.

#include <string>

namespace keys {

// name             text              type
constexpr const char* FirstStart     = "FirstStart";      // int
constexpr const char* Level          = "level";           // int
constexpr const char* Coin           = "coin";            // int
constexpr const char* Heart          = "heart";           // int
constexpr const char* NextHeart      = "NextHeart";       // text
constexpr const char* VideoHeart     = "VideoHeart";      // int
constexpr const char* LoseHeart      = "LoseHeart";       // int
constexpr const char* Cup            = "cup";             // int
constexpr const char* Chest1         = "chest1";          // int
constexpr const char* Chest2         = "chest2";          // int
constexpr const char* Chest3         = "chest3";          // int
constexpr const char* Chest4         = "chest4";          // int
constexpr const char* OldLvl         = "OldLvl";          // int
constexpr const char* ForceLevel     = "ForceLevel";      // int
constexpr const char* CutLevel       = "CutLevel";        // int
constexpr const char* AbilityTut     = "AbilityTut";      // int
constexpr const char* Part           = "part";            // int
constexpr const char* Sfxviewer      = "sfxviewer";       // int
constexpr const char* ShowNextSeason = "ShowNextSeason";  // int
constexpr const char* TourType       = "TourType";        // int
constexpr const char* TourGoal       = "TourGoal";        // int
constexpr const char* Timer          = "Timer";           // float
constexpr const char* BestScore      = "BestScore";       // float
constexpr const char* BestTimer      = "BestTimer";       // float
constexpr const char* Rank1          = "Rank1";           // text
constexpr const char* Rank2          = "Rank2";           // text
constexpr const char* Rank3          = "Rank3";           // text
constexpr const char* Token          = "Token";           // text, a login token: never log it
constexpr const char* Username       = "Username";        // text
constexpr const char* Displayname    = "Displayname";     // text
constexpr const char* Teloranc       = "Teloranc";        // float
constexpr const char* Rate           = "Rate";            // int
constexpr const char* TimerLeft      = "timerLeft";       // float
constexpr const char* TimerRunning   = "timerRunning";    // int

// "shirt12", "shorts12", "chest3": decimal, no leading zeros. All int.
inline std::string ShirtKey(int n) { return "shirt" + std::to_string(n); }
inline std::string ShortsKey(int n) { return "shorts" + std::to_string(n); }
inline std::string ChestKey(int k) { return "chest" + std::to_string(k); }

}  // namespace keys
