#pragma once
// The shot controller of one part: shows the arrow and the prompt when the ball is armed,
// hands the kick to the camera and the keeper, ends attempts cut short, records the goal and
// decides the attempt 3 seconds after the kick.

#include "platform/Behaviour.h"
#include "play/UiDialogueManager.h"

class GameManager : public Behaviour {
public:
    // A shot that has not scored by then is told as a miss, a second before the decision, so
    // the caption is read before a restart reloads the level.
    static constexpr float kMissCaptionAt = 2.0f;

    EntityRef SceneHandler;
    EntityRef UID;
    EntityRef Ball;
    EntityRef ShootArrow;
    EntityRef Target;
    EntityRef GKCenter;
    EntityRef GK;
    EntityRef FinalCamPos;
    bool goal = false;
    float shootForce = 0;
    float cutForce = 0;
    TemplateRef Taps;
    TemplateRef Goal;
    TemplateRef Shoot;
    TemplateRef Uprights;
    TemplateRef Whistle;
    bool offArrow = false;
    Miss miss = Miss::None;  // what has gone against this attempt so far, for its caption

    GameManager();
    const char* TypeName() const override { return "GameManager"; }
    void Fields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void ReadyToShoot();
    void ReadyToShootUID();
    void FixArrowForShoot();
    void SfxTap();
    void DoneShoot(float gkdelay);
    void DoneShootPenalty();
    void PenaltyShootSound();
    void GkAct();
    void GkActPenalty();
    void DefenceOrLimits();
    void DefenceOrLimitsGK();
    void SfxUpright();
    void GoalDone();
    void SfxWhistlePlay();
    void CallVictoryShow();
    void ResetForFirstPart();
    void CoinPayedContinue();
    // The ball tells what it met; a save, a block or an obstacle outweighs the woodwork, and
    // any of them the way the ball went out afterwards.
    void NoteMiss(Miss why);

private:
    bool InTournament() const;
    bool Training() const;
    void SendCameraToEnd();
    void React(bool penaltyDive);
    void ShowMiss(Miss fallback);
    template <class T>
    T* On(const EntityRef& r) const;
};
