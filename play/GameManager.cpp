/*
 * Runs one attempt at a shot, from arming to verdict. Start passes the stored force and cut levels
 * to the ball; ReadyToShoot and FixArrowForShoot then drive the arrow, and DoneShoot or
 * DoneShootPenalty turns it off, sends the camera away, sets the keeper off and schedules the miss
 * caption and the decision. In between, GoalDone and NoteMiss record what happened in goal and
 * miss, which CallVictoryShow reads to choose between victory, restart and the continue offer.
 * Delayed steps go by name through Invoke, so they must be registered in the constructor.
 */
#include "play/GameManager.h"

#include "opponents/AiGkHandler.h"
#include "opponents/GkCenterHandler.h"
#include "platform/Game.h"
#include "play/ArrowHandler.h"
#include "play/BallMainManager.h"
#include "play/CameraHandler.h"
#include "play/SceneHandler.h"
#include "play/UiDialogueManager.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"
#include "ui/UiHandler.h"

GameManager::GameManager() {
    Method("ReadyToShootUID", [this] { ReadyToShootUID(); });
    Method("GkAct", [this] { GkAct(); });
    Method("SfxWhistlePlay", [this] { SfxWhistlePlay(); });
    Method("CallVictoryShow", [this] { CallVictoryShow(); });
    Method("ShowMissLate", [this] { ShowMiss(Miss::Short); });
    Method("ResetForFirstPart", [this] { ResetForFirstPart(); });
    Method("CoinPayedContinue", [this] { CoinPayedContinue(); });
}

void GameManager::Fields(FieldVisitor& v) {
    v.Field("SceneHandler", SceneHandler);
    v.Field("UID", UID);
    v.Field("Ball", Ball);
    v.Field("ShootArrow", ShootArrow);
    v.Field("Target", Target);
    v.Field("GKCenter", GKCenter);
    v.Field("GK", GK);
    v.Field("FinalCamPos", FinalCamPos);
    v.Field("goal", goal);
    v.Field("shootForce", shootForce);
    v.Field("cutForce", cutForce);
    v.Field("Taps", Taps);
    v.Field("Goal", Goal);
    v.Field("Shoot", Shoot);
    v.Field("Uprights", Uprights);
    v.Field("Whistle", Whistle);
    v.Field("offArrow", offArrow);
    // The enum travels through an int and is written back, so a visitor that changes the value
    // reaches miss as well.
    int why = static_cast<int>(miss);
    v.Field("miss", why);
    miss = static_cast<Miss>(why);
}

// Gives null both when the entity is gone and when it lacks the component, so callers need a
// single check.
template <class T>
T* GameManager::On(const EntityRef& r) const {
    Entity* e = GetGame().world.Get(r);
    return e ? e->Get<T>() : nullptr;
}

bool GameManager::InTournament() const { return GetGame().scenes.ActiveName() == "Tournament"; }

bool GameManager::Training() const {
    ::SceneHandler* sh = On<::SceneHandler>(SceneHandler);
    return sh && sh->training;
}

// The scene handler and captions are looked up first because Training() and the caption choice
// below depend on them.
void GameManager::Start() {
    Game& game = GetGame();
    offArrow = false;
    goal = false;
    if (Entity* e = game.world.Find("SceneHandler")) SceneHandler.id = e->Id();
    if (Entity* e = game.world.Find("UIDs")) UID.id = e->Id();
    UiHandler* ui = UiHandler::instace;
    if (ui) ui->GameManagerObj.id = GetEntity().Id();

    // Without a UiHandler both strengths are 0, and these zeros still replace the ball's own
    // values.
    shootForce = ui ? ui->ForceOf(game.Prefs().GetInt(keys::ForceLevel)) : 0;
    cutForce = ui ? ui->CutOf(game.Prefs().GetInt(keys::CutLevel)) : 0;
    if (BallMainManager* ball = On<BallMainManager>(Ball)) {
        ball->FForceShoot = shootForce;
        ball->cutValue = cutForce;
    }

    UiDialogueManager* captions = On<UiDialogueManager>(UID);
    if (Training()) {
        if (captions) captions->TrainPosTxt();
        if (ui) ui->Show(ui->ResultTrain, true);
    } else {
        if (captions) captions->CompPosTxt();
        if (ui && !InTournament()) ui->Show(ui->ResultComp, true);
    }
}

void GameManager::Update() {
    Input& in = GetGame().input;
    if (in.GetKeyDown(Key::A)) GetGame().time.timeScale = 0;
    if (in.GetKeyDown(Key::S)) GetGame().time.timeScale = 1;
}

// offArrow, set when an attempt is cut short, also keeps the arrow away. The prompt follows the
// arrow by 0.15 s.
void GameManager::ReadyToShoot() {
    // A kicked ball that rolls back into the area can no longer be shot: no arrow, no prompt.
    BallMainManager* ball = On<BallMainManager>(Ball);
    if (offArrow || (ball && ball->offTap)) return;
    if (ArrowHandler* arrow = On<ArrowHandler>(ShootArrow)) arrow->ArrowTurnOn();
    Invoke("ReadyToShootUID", 0.15f);
}

void GameManager::ReadyToShootUID() {
    if (UiDialogueManager* captions = On<UiDialogueManager>(UID)) captions->ShootTxt();
}

// Stops the sweeping target where it stands; React later reads that x for the swerve and the
// keeper's dive.
void GameManager::FixArrowForShoot() {
    if (Entity* target = GetGame().world.Get(Target)) {
        if (Behaviour* sweep = target->FindBehaviour("TargetMove")) sweep->SetEnabled(false);
    }
    if (ArrowHandler* arrow = On<ArrowHandler>(ShootArrow)) arrow->ArrowFixForShoot();
}

void GameManager::SfxTap() {
    if (Taps.IsSet()) GetGame().Spawn(Taps);
}

void GameManager::SendCameraToEnd() {
    Entity* cam = GetGame().MainCamera();
    CameraHandler* follow = cam ? cam->Get<CameraHandler>() : nullptr;
    if (follow) {
        // The follow speed drops to 0.005 of the gap per fixed step, so the camera drifts toward
        // its end position instead of jumping there.
        follow->LerpSpeed = 0.005f;
        follow->Player = FinalCamPos;
    }
}

// Sets the clock of an open shot: the keeper reacts after gkdelay, or after a fixed 0.25 s on a
// free kick, the miss caption is due at 2 s and the decision at 3 s. groundShoot is handed to the
// keeper before GkAct can run, so the dive can take it into account.
void GameManager::DoneShoot(float gkdelay) {
    if (ArrowHandler* arrow = On<ArrowHandler>(ShootArrow)) arrow->ArrowTurnOff();
    SendCameraToEnd();
    BallMainManager* ball = On<BallMainManager>(Ball);
    if (AiGkHandler* gk = On<AiGkHandler>(GK)) gk->groundShoot = ball && ball->groundShoot;
    Invoke("GkAct", ball && ball->freeKick ? 0.25f : gkdelay);
    if (Shoot.IsSet()) GetGame().Spawn(Shoot);
    Invoke("CallVictoryShow", 3);
    Invoke("ShowMissLate", kMissCaptionAt);
}

// The keeper dives at once here, with no reaction delay, and the kick sound is left to
// PenaltyShootSound.
void GameManager::DoneShootPenalty() {
    if (ArrowHandler* arrow = On<ArrowHandler>(ShootArrow)) arrow->ArrowTurnOff();
    SendCameraToEnd();
    GkActPenalty();
    Invoke("CallVictoryShow", 3);
    Invoke("ShowMissLate", kMissCaptionAt);
}

void GameManager::PenaltyShootSound() {
    if (Shoot.IsSet()) GetGame().Spawn(Shoot);
}

// Turns the sideways distance between keeper's centre and target into both the ball's swerve and
// the keeper's dive, so the two agree. A missing entity counts as x = 0. The ball and the centre
// marker are dealt with before the keeper check, so they are updated even without a keeper.
void GameManager::React(bool penaltyDive) {
    Game& game = GetGame();
    Entity* center = game.world.Get(GKCenter);
    Entity* target = game.world.Get(Target);
    // Limited to 9 either way so that cut stays within -1 to 1: centre at 3 and target at -1.5
    // give i = 4.5 and cut = 0.5, while a distance of 12 gives 9 and 1.
    float i = Clamp((center ? center->Position().x : 0) - (target ? target->Position().x : 0), -9, 9);
    BallMainManager* ball = On<BallMainManager>(Ball);
    if (ball) {
        ball->cut = i / 9;
        if (!penaltyDive) ball->FshootRotate();
    }
    if (center) {
        // The centre's collider goes off once the keeper acts, so that it takes no part in the
        // rest of the shot.
        center->SetColliderEnabled(false);
        if (GkCenterHandler* marker = center->Get<GkCenterHandler>()) marker->shoot = true;
    }
    AiGkHandler* gk = On<AiGkHandler>(GK);
    if (!gk) return;
    gk->i = i;
    if (penaltyDive) gk->GkActPenalty();
    else gk->GkAct();
}

void GameManager::GkAct() { React(false); }

void GameManager::GkActPenalty() { React(true); }

// The first reason stands, except that a touch replaces the post. Post then Save ends as Save;
// Save then Post stays Save; Post followed by a reason that is no touch stays Post.
void GameManager::NoteMiss(Miss why) {
    bool touch = why == Miss::Save || why == Miss::Block || why == Miss::Tackle || why == Miss::Obstacle;
    if (miss == Miss::None || (touch && miss == Miss::Post)) miss = why;
}

// A recorded reason beats the fallback. With Miss::None as fallback, nothing is shown unless a
// reason is already known, and after a goal no miss is told at all, which lets the delayed caption
// fire harmlessly.
void GameManager::ShowMiss(Miss fallback) {
    Miss why = miss == Miss::None ? fallback : miss;
    if (why == Miss::None || goal) return;
    if (UiDialogueManager* captions = On<UiDialogueManager>(UID)) captions->MissTxt(why);
}

void GameManager::DefenceOrLimits() {
    DefenceOrLimitsGK();
    if (UiDialogueManager* captions = On<UiDialogueManager>(UID)) captions->RedEffectOpen();
}

void GameManager::DefenceOrLimitsGK() {
    ShowMiss(Miss::None);  // beside the red flash, once the ball has said what stopped it
    if (ArrowHandler* arrow = On<ArrowHandler>(ShootArrow)) arrow->ArrowTurnOff();
    // Keeps ReadyToShoot from bringing the arrow back during this attempt; Start clears it.
    offArrow = true;
    if (Entity* ball = GetGame().world.Get(Ball)) {
        if (Entity* child = ball->GetChild(0)) child->SetActive(false);
    }
}

void GameManager::SfxUpright() {
    if (Uprights.IsSet()) GetGame().Spawn(Uprights);
}

// The goal flag makes repeated calls harmless; without it a second touch of the net would advance
// the stored part twice. The part moves on here, seconds before the victory, so later code finds
// the part just won at the stored number minus one.
void GameManager::GoalDone() {
    if (goal) return;
    goal = true;
    ProfileStore& prefs = GetGame().Prefs();
    prefs.SetInt(keys::Part, prefs.GetInt(keys::Part) + 1);
    prefs.SetInt(keys::LoseHeart, 0);
    if (!InTournament() && UiHandler::instace) UiHandler::instace->GoalDone();
    Invoke("SfxWhistlePlay", 0.8f);
    if (!Training() && Goal.IsSet()) GetGame().Spawn(Goal);
}

void GameManager::SfxWhistlePlay() {
    if (Whistle.IsSet()) GetGame().Spawn(Whistle);
    UiDialogueManager* captions = On<UiDialogueManager>(UID);
    if (!captions) return;
    if (Training()) captions->TrainGoalTxt();
    else captions->CompGoalTxt();
}

// Decides the attempt by the goal flag. A goal leads to the victory; a miss on part 0 outside the
// tournament restarts without an offer, since there is no progress to keep; any other miss offers
// to continue and stops the ball.
void GameManager::CallVictoryShow() {
    Game& game = GetGame();
    UiHandler* ui = UiHandler::instace;
    ::SceneHandler* sh = On<::SceneHandler>(SceneHandler);
    if (goal) {
        if (!InTournament()) {
            if (ui) {
                for (const EntityRef* r : {&ui->BtnHeart, &ui->BtnCoin, &ui->ResultComp, &ui->ResultTrain}) {
                    ui->Show(*r, false);
                }
            }
        } else if (ui) {
            ui->SetTourGoal();
        }
        if (sh) sh->VictoryShow();
    } else if (!InTournament() && game.Prefs().GetInt(keys::Part) == 0) {
        // Covers a decision reached before the 2 s caption; a reason noted by the ball still takes
        // precedence over Short.
        ShowMiss(Miss::Short);
        ResetForFirstPart();
    } else {
        ShowMiss(Miss::Short);
        if (ui) ui->OpenContinue();
        if (Entity* ball = game.world.Get(Ball)) ball->SetVelocity(kVecZero);
    }
}

// Gives up the level's progress: the stored part returns to 0 and LoseHeart is raised, then the
// final panel step reloads the scene. The tournament is left untouched.
void GameManager::ResetForFirstPart() {
    if (InTournament()) return;
    ProfileStore& prefs = GetGame().Prefs();
    prefs.SetInt(keys::Part, 0);
    prefs.SetInt(keys::LoseHeart, 1);
    if (::SceneHandler* sh = On<::SceneHandler>(SceneHandler)) sh->OpenFinalPanel();
}

// Leaves the stored part as it is, so the reload brings the player back to the same part rather
// than the first.
void GameManager::CoinPayedContinue() {
    if (::SceneHandler* sh = On<::SceneHandler>(SceneHandler)) sh->OpenFinalPanel();
}
