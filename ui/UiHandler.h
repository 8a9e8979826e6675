#pragma once
// The UI shell of a scene: its panel stack, counters, score and clock texts, final panels and
// the tables the shot controller reads (force and cut per ability level, the kit palette).
// Reached through instace.

#include <vector>

#include "platform/Behaviour.h"

class UiHandler : public Behaviour {
public:
    static UiHandler* instace;

    bool home = false;
    bool inGame = false;
    EntityRef BtnCoin;
    EntityRef BtnHeart;
    EntityRef ResultComp;
    EntityRef ResultTrain;
    EntityRef PanelContinue;
    EntityRef ContinueBtn;
    EntityRef PanelLoading;
    EntityRef PanelFinalLevelTrain;
    EntityRef PanelFinalLevelComp;
    EntityRef MainPanel;
    EntityRef heartTxt;
    EntityRef coinTxt;
    EntityRef team1result;
    EntityRef team2result;
    EntityRef TrainResult;
    EntityRef timer;
    EntityRef Team1Color;
    EntityRef Team2Color;
    EntityRef TrainColor;
    EntityRef team1resultF;
    EntityRef team2resultF;
    EntityRef trainResultF;
    EntityRef RewardComp;
    EntityRef RewardTrain;
    bool train = false;
    std::vector<Color> Colors;
    std::vector<float> forces;
    std::vector<float> cuts;
    bool PlayGameMenuActive = false;
    EntityRef GameManagerObj;
    std::vector<EntityRef> OpenPanelStack;
    EntityRef GoalNumber;
    EntityRef Panelsessionrecord;
    bool TourGoal = false;
    float tourTimer = 0;
    bool continueState = false;

    UiHandler();
    const char* TypeName() const override { return "UiHandler"; }
    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OpentPanelStackPush(Entity* obj);
    void OpentPanelStackPop(int index);
    void Backbtn();
    void SetCurrency();
    void GoalDone();
    void OpenContinue();
    void ContinueBtnAction();
    void SetTourGoal();
    void SetTournament();
    void FinalPanelSetTxts();
    void BtnFinalPanel();

    // Force and cut of an ability level, 0 past the end of the table.
    float ForceOf(int level) const;
    float CutOf(int level) const;

    // Small helpers for the shell's widgets.
    void Show(const EntityRef& r, bool on);
    bool Showing(const EntityRef& r) const;
    void SetText(const EntityRef& r, const std::string& text);
    std::string Text(const EntityRef& r) const;
    void SetImageColor(const EntityRef& r, const Color& c);
};
