#pragma once
// The UI shell of a scene: its panel stack and back key, the menu's views, leaving a level,
// the coin and heart counters with the heart refill and loss, the heart and coin shops, the
// continue offer, the final panels of a level, and the clock, pause and record panels of a
// Tournament or Cup run. Reached through instace.

#include <string>
#include <vector>

#include "platform/Behaviour.h"

struct DateTime;

class UiHandler : public Behaviour {
public:
    static UiHandler* instace;

    static constexpr int kMaxHearts = 20;
    static constexpr double kHeartPeriod = 20 * 60;  // seconds
    static constexpr int kHeartOfferPrice = 200;
    static constexpr int kContinuePrice = 20;

    bool home = false;
    bool inGame = false;
    EntityRef BtnCoin;
    EntityRef BtnHeart;
    EntityRef ResultComp;
    EntityRef ResultTrain;
    EntityRef UiStars;
    EntityRef BtnAbility;
    EntityRef BtnCloth;
    EntityRef BtnBackHomeInHome;
    EntityRef PanelShopCoin;
    EntityRef PanelShopHeart;
    EntityRef PanelShopHeartVideo3;
    EntityRef PanelShopHeartVideo1;
    EntityRef PanelHeartFull;
    EntityRef PanelExit;
    EntityRef PanelGoHome;
    EntityRef PanelContinue;
    EntityRef PanelClothKit;
    EntityRef PanelAbility;
    EntityRef AntiTapPanel;
    EntityRef ContinueBtn;
    EntityRef PanelLoading;
    EntityRef PanelFinalLevelTrain;
    EntityRef PanelFinalLevelComp;
    EntityRef PanelAbilityTutorial;
    EntityRef AccountPanel;
    EntityRef ButtonCup;
    EntityRef UI_Loading;
    EntityRef NoInternet;
    EntityRef ServerMaintenance;
    EntityRef MainPanel;
    EntityRef TournamentEnter;
    EntityRef NoInternetIngame;
    EntityRef ReturnHome;
    EntityRef CupEnter;
    EntityRef CupLeaderboard;
    EntityRef CupReward;
    EntityRef TournamentReward;
    EntityRef RatingPanel;
    EntityRef CustomizePlayer;
    EntityRef AbilityRoad;
    TemplateRef HeartAdd;
    EntityRef heartTxt;
    EntityRef coinTxt;
    EntityRef cupTxt;
    EntityRef heartShopTxt;
    EntityRef heartShopFullTxt;
    EntityRef Timer;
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
    int videoType = 0;
    bool PlayGameMenuActive = false;
    bool continueState = false;
    EntityRef GoalNumber;
    EntityRef TourTextScore;
    EntityRef TourBestTextScore;
    EntityRef TourBestTextTimer;
    EntityRef TourTextMin;
    EntityRef TourTextsec;
    EntityRef TourPusTextScore;
    EntityRef TourPusBestTextScore;
    EntityRef TourPusBestTextTimer;
    EntityRef TourPusTextMin;
    EntityRef TourPusTextsec;
    EntityRef Panelsessionrecord;
    bool TourGoal = false;
    EntityRef CupRewardName;
    EntityRef CupCoinRewardTxt;
    EntityRef CoinRewardTxt;
    EntityRef GameManagerObj;
    std::vector<EntityRef> OpenPanelStack;
    float tourTimer = 0;

    UiHandler();
    const char* TypeName() const override { return "UiHandler"; }
    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Panel stack and navigation.
    void OpentPanelStackPush(Entity* obj);
    void OpentPanelStackPop(int index);
    void OpenPanel(Entity* panel) { OpentPanelStackPush(panel); }
    void ClosePanel() { Backbtn(); }
    void Backbtn();
    void PlayBtn();
    void BtnAbilityGo();
    void BtnClothKit();
    void BtnReturnHomeFromHome();
    void OffCam();
    void OpenShopPanelFromAbility();
    void BtnPause();  // the back key's in-level step, for the pause button
    void BtnGoHome();
    void BtnGoHomeCancel();
    void BtnQuit();
    void OpenAccountPanel();
    void OpenRatingPanel();
    void OpenServerMaintenance();
    void OpenNoInternet();
    void OpenTournamentEnter();
    void OpenCupEnter();
    void OpenCupLeaderboard();
    void OpenTourScene();
    void OpenCupScene();
    void RestartTour();
    void ZorovoBtnModeActive();

    // Coins, hearts and continues.
    void SetCurrency();
    void HeartBtn();
    void OpenHeartShop();
    void CloseHeartShop();
    void CloseCoinShop();
    void ShopHeartCoin(int c);
    void ShopHeartVideo(int c);
    void getreward();
    void BtnHeartAnimPlay();
    void OpenContinue();
    void ContinueBtnAction();

    // Results, runs and prizes.
    void GoalDone();
    void FinalPanelSetTxts();
    void BtnFinalPanel();
    void SetTournament();
    void SetTourGoal();
    void OpenPusPanel();
    void OpenPanelsessionrecord();
    void SendScoreAndReturnHome();
    // The prize lists come from the server settings of the user record.
    void OpenCupReward(int rank, const std::vector<int>& cupReward);
    void OpenTourReward(int rank, const std::vector<int>& tournamentReward);

    // Force and cut of an ability level, 0 past the end of the table.
    float ForceOf(int level) const;
    float CutOf(int level) const;

    // Small helpers for the shell's widgets.
    void Show(const EntityRef& r, bool on);
    bool Showing(const EntityRef& r) const;
    void SetText(const EntityRef& r, const std::string& text);
    std::string Text(const EntityRef& r) const;
    void SetImageColor(const EntityRef& r, const Color& c);

    // Texts of the run panels: "mm:ss" of the run clock, the best shown beside a run.
    static std::string RunClockText(float seconds);
    struct BestShown {
        std::string score;
        std::string time;
    };
    static BestShown BestOf(int tourGoal, float timer, float bestScore, float bestTimer);
    // "m:s", neither padded.
    static std::string PlainMinSec(float seconds);
    // The local date-time text form of "NextHeart" (ISO 8601, no zone, to the second).
    static std::string NextHeartText(const DateTime& t);

private:
    bool InScene(const char* name) const;
    bool InTournament() const { return InScene("Tournament"); }
    void RefillHearts();
    void ContinueCountdown();
    void BackKey();
    void CallOnGameManager(const char* method);
    void PlayHeartAnimation(bool restart);
    void SwitchVideoOffers();
    void SpawnHeartAdd();
    void SetFog(float start, float end);
    void SetMenuCamera(bool on);
    void LoadWithCover(const std::string& scene);
    void SendRun();
    void DestroyCrowd();
    bool NetworkReachable() const;
};
