/*
 * Runs one full-screen video at a time against the caller's clock and lays out the ad controls.
 * Play starts the video, Advance earns the reward and makes the simulated close, and Close reports
 * through onClose whether the end was reached.
 */
#include "platform/AdScreen.h"

#include <algorithm>

#include "platform/Input.h"
#include "platform/Ui.h"

bool AdScreen::Play(AdVideo v, double now) {
    if (showing) return false;
    video = std::move(v);
    showing = true;
    completed = false;
    started = now;
    lastNow = now;
    return true;
}

float AdScreen::Progress(double now) const {
    if (!showing) return completed ? 1.0f : 0.0f;
    if (video.length <= 0) return 1;
    return static_cast<float>(std::clamp((now - started) / video.length, 0.0, 1.0));
}

void AdScreen::Close() {
    if (!showing) return;
    showing = false;
    // State is cleared before the callback runs, so onClose can start another video without losing
    // it.
    AdVideo v = std::move(video);
    video = {};
    if (v.onClose) v.onClose(completed);
}

void AdScreen::Advance(double now) {
    lastNow = now;
    if (!showing) return;
    if (!completed && now - started >= video.length) {
        completed = true;
        if (video.onComplete) video.onComplete();
    }
    // showing is tested again because onComplete may have closed the video.
    if (showing && video.closeAt >= 0 && now - started >= video.closeAt) Close();
}

// The smaller ratio keeps the layout fitting: 1080 x 1920 against 720 x 1280 gives 1.5, so the
// close button is 132 pixels wide.
static float Scale(int w, int h) { return std::min(w / Ui::kReferenceWidth, h / Ui::kReferenceHeight); }

Rect AdScreen::CloseButton(int w, int h) {
    float s = Scale(w, h);
    float size = 88 * s;
    return {w - size - 24 * s, 24 * s, size, size};
}

Rect AdScreen::ProgressBar(int w, int h) {
    float s = Scale(w, h);
    return {40 * s, h - 60 * s, w - 80 * s, 16 * s};
}

Rect AdScreen::BannerStrip(int w, int h) {
    float stripH = kBannerHeight * Scale(w, h);
    return {0, h - stripH, static_cast<float>(w), stripH};
}

void AdScreen::HandleInput(Input& input, int w, int h) {
    if (!showing) return;
    Vec2 p = input.PointerPosition();
    bool close = input.GetKeyDown(Key::Escape) ||
                 (input.GetPointerUp(Input::kPrimary) && CloseButton(w, h).Contains(p.x, p.y));
    input.ClearFrame();
    if (close) Close();
}
