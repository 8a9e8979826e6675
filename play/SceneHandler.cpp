/*
 * Carries a level from part to part by reloading the scene. Start activates the part whose number
 * is stored in the profile, fills in its score and colours the kits; Update runs its clock. After
 * a goal, VictoryShow swaps the part for the victory and, 3 seconds later, OpenFinalPanel either
 * reloads the scene, where Start picks up the advanced number, or shows the closing panel. In the
 * tournament there is no part list or clock here, and the scene is simply reloaded.
 */
#include "play/SceneHandler.h"

#include <cmath>
#include <cstdio>

#include "platform/Game.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"
#include "ui/UiHandler.h"

SceneHandler::SceneHandler() {
    Method("OpenFinalPanel", [this] { OpenFinalPanel(); });
    Method("VictoryShow", [this] { VictoryShow(); });
}

void SceneHandler::Fields(FieldVisitor& v) {
    v.Field("training", training);
    v.Field("AiShirt", AiShirt);
    v.Field("AiShorts", AiShorts);
    v.Field("GKKit", GKKit);
    v.Field("AiShirtMat", AiShirtMat);
    v.Field("AiShortsMat", AiShortsMat);
    v.Field("GKColor", GKColor);
    v.Field("Part", Part);
    v.Field("Victory", Victory);
    v.Field("SfxViewers", SfxViewers);
    v.Field("SfxTraining", SfxTraining);
    v.Field("PlayerShirtForUi", PlayerShirtForUi);
    v.Field("t", t);
    v.Field("finalPanel", finalPanel);
    FieldRecords(v, "result", result);
}

bool SceneHandler::InTournament() const { return GetGame().scenes.ActiveName() == "Tournament"; }

void SceneHandler::Start() {
    Game& game = GetGame();
    ProfileStore& prefs = game.Prefs();
    UiHandler* ui = UiHandler::instace;
    finalPanel = false;
    if (!InTournament()) {
        int part = prefs.GetInt(keys::Part);
        // The stored number may be past the end, as it is after the last part is won, so it is
        // checked before indexing; Part and result are checked separately because their lengths
        // can differ.
        if (part >= 0 && part < static_cast<int>(Part.size())) {
            if (Entity* p = game.world.Get(Part[part])) p->SetActive(true);
        } else {
            game.log.Error("SceneHandler: no part " + std::to_string(part) + " in a level of " + std::to_string(Part.size()));
        }
        t = part;
        if (ui && part >= 0 && part < static_cast<int>(result.size())) {
            ui->SetText(ui->team1result, std::to_string(result[part].team1));
            ui->SetText(ui->team2result, std::to_string(result[part].team2));
            ui->SetText(ui->TrainResult, std::to_string(result[part].team2));
        }
    }
    // The stored flag outlives the scene, so reloading for the next part does not start a second
    // crowd on top of the first.
    if (prefs.GetInt(keys::Sfxviewer) != 1) {
        Entity* crowd = game.Spawn(training ? SfxTraining : SfxViewers);
        if (crowd) crowd->MarkResident();
        prefs.SetInt(keys::Sfxviewer, 1);
    }
    CheckClothKit();
}

// Moves the opponents' shirt and shorts off the player's colours, then paints the materials and
// the score panel. A stored value of 2 marks the colour the player has on. The clash check must
// come before the painting, which uses the adjusted indexes.
void SceneHandler::CheckClothKit() {
    Game& game = GetGame();
    UiHandler* ui = UiHandler::instace;
    if (!ui) return;
    const std::vector<Color>& palette = ui->Colors;
    ProfileStore& prefs = game.Prefs();
    for (int i = 0; i < static_cast<int>(palette.size()); i++) {
        if (prefs.GetInt(keys::ShirtKey(i)) == 2) {
            PlayerShirtForUi = i;
            // Shifts by four and stays within 0 to 8: a clash on 3 gives 7, and on 6, where 10 is
            // too high, gives 2.
            if (AiShirt == i) AiShirt = i + 4 > 8 ? i - 4 : i + 4;
        }
        if (prefs.GetInt(keys::ShortsKey(i)) == 2 && AiShorts == i) {
            // Shifts by three, or back by five past 8: 5 gives 8, 6 gives 1.
            AiShorts = i + 3 > 8 ? i - 5 : i + 3;
        }
    }
    // An index outside the palette yields a default colour instead of reading past the end.
    auto colour = [&](int index) { return index >= 0 && index < static_cast<int>(palette.size()) ? palette[index] : Color(); };
    if (Material* m = game.GetMaterial(GKKit)) m->color = GKColor;
    if (Material* m = game.GetMaterial(AiShirtMat)) m->color = colour(AiShirt);
    if (Material* m = game.GetMaterial(AiShortsMat)) m->color = colour(AiShorts);
    if (!InTournament()) {
        ui->SetImageColor(ui->Team1Color, colour(AiShirt));
        ui->SetImageColor(ui->Team2Color, colour(PlayerShirtForUi));
        ui->SetImageColor(ui->TrainColor, colour(PlayerShirtForUi));
    }
}

// Minutes are not folded into hours: 2706 s becomes 2707, shown as 45:07, and 3600 s shows as
// 60:01.
std::string SceneHandler::ClockText(float time) {
    double v = static_cast<double>(time) + 1;
    long long minutes = static_cast<long long>(std::floor(v / 60));
    long long seconds = static_cast<long long>(std::floor(std::fmod(v, 60.0)));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", minutes, seconds);
    return buf;
}

void SceneHandler::Update() {
    UiHandler* ui = UiHandler::instace;
    if (InTournament()) {
        if (ui) ui->SetTournament();
        return;
    }
    if (t < 0 || t >= static_cast<int>(result.size())) return;
    // The clock counts on from the part's authored start time, in the record itself.
    result[t].time += GetGame().time.deltaTime;
    if (ui) ui->SetText(ui->timer, ClockText(result[t].time));
}

void SceneHandler::VictoryShow() {
    Game& game = GetGame();
    if (!InTournament()) {
        // GoalDone has already advanced the stored part, so the one still on screen is one lower.
        int won = game.Prefs().GetInt(keys::Part) - 1;
        if (won >= 0 && won < static_cast<int>(Part.size())) {
            if (Entity* p = game.world.Get(Part[won])) p->SetActive(false);
        }
    }
    if (Entity* v = game.world.Get(Victory)) v->SetActive(true);
    Invoke("OpenFinalPanel", 3);
}

// Outside the tournament finalPanel lets this act once per scene load, since both the victory
// delay and the game manager can call it. With three parts, winning the last stores 3, which is
// not below the size, so the panel opens and no reload follows; a stored 1 or 2 reloads the scene
// for that part.
void SceneHandler::OpenFinalPanel() {
    Game& game = GetGame();
    if (!InTournament()) {
        if (finalPanel) return;
        finalPanel = true;
        if (game.Prefs().GetInt(keys::Part) >= static_cast<int>(Part.size())) {
            UiHandler* ui = UiHandler::instace;
            if (ui) {
                ui->train = training;
                ui->FinalPanelSetTxts();
                ui->Show(training ? ui->PanelFinalLevelTrain : ui->PanelFinalLevelComp, true);
            }
            return;
        }
    }
    game.scenes.LoadScene(game.scenes.ActiveName());
}
