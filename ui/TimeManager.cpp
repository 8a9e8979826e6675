/*
 * Counts a saved timer down by the game's local clock rather than by frame time, and writes it to
 * a text widget. Start loads the saved state and then sets the timer running, whatever the saved
 * flag said. At zero, Update stops the timer and logs once.
 */
#include "ui/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Game.h"
#include "platform/ProfileStore.h"
#include "profile/ProfileKeys.h"

void TimeManager::Fields(FieldVisitor& v) {
    v.Field("timerText", timerText);
    v.Field("timerDuration", timerDuration);
    v.Field("timerLeft", timerLeft);
    v.Field("timerRunning", timerRunning);
}

void TimeManager::Start() {
    LoadTimer();
    StartTimer();
    UpdateTimerText();
}

void TimeManager::LoadTimer() {
    ProfileStore& prefs = GetGame().Prefs();
    timerLeft = prefs.GetFloat(keys::TimerLeft, timerDuration);
    timerRunning = prefs.GetInt(keys::TimerRunning, 0) == 1;
    // Begins the first span now; otherwise the first Update would measure from an unset date.
    lastTime = GetGame().time.localNow;
}

void TimeManager::SaveTimer() {
    ProfileStore& prefs = GetGame().Prefs();
    prefs.SetFloat(keys::TimerLeft, timerLeft);
    prefs.SetInt(keys::TimerRunning, timerRunning ? 1 : 0);
}

void TimeManager::OnApplicationPause(bool paused) {
    if (paused) SaveTimer();
}

void TimeManager::Update() {
    if (!timerRunning) return;
    DateTime now = GetGame().time.localNow;
    double elapsed = now.SecondsSince(lastTime);
    // Moved on every tick, so each stretch of time is taken off once.
    lastTime = now;
    timerLeft -= static_cast<float>(elapsed);
    UpdateTimerText();
    if (timerLeft <= 0) {
        StopTimer();
        DoSomething();
    }
}

std::string TimeManager::Text(float left) {
    float shown = std::max(0.0f, left);
    int minutes = static_cast<int>(std::floor(shown / 60));
    // Both parts round down: 75.9 shows as "01:15".
    int seconds = static_cast<int>(std::floor(std::fmod(shown, 60.0f)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
    return buf;
}

void TimeManager::UpdateTimerText() {
    Entity* e = GetGame().world.Get(timerText);
    if (e && e->widget) e->widget->text = Text(timerLeft);
}

void TimeManager::DoSomething() { GetGame().log.Info("Timer finished!"); }
