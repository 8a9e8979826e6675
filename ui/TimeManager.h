#pragma once
// A countdown that survives pauses and restarts: the time left and whether it runs are saved
// when the app goes to the background or quits. Time spent in the background is counted on
// the first tick after it; time while the app was closed is not.

#include "platform/Behaviour.h"
#include "platform/Time.h"

class TimeManager : public Behaviour {
public:
    EntityRef timerText;
    float timerDuration = 60;
    float timerLeft = 0;
    bool timerRunning = false;
    DateTime lastTime;

    const char* TypeName() const override { return "TimeManager"; }
    void Fields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override { SaveTimer(); }

    // "mm:ss" of the time left; never below 00:00.
    static std::string Text(float left);

private:
    void LoadTimer();
    void SaveTimer();
    void StartTimer() { timerRunning = true; }
    void StopTimer() { timerRunning = false; }
    void UpdateTimerText();
    void DoSomething();
};
