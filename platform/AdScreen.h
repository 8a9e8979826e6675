#pragma once
// What the ad SDKs put on the screen: the full-screen rewarded video, with its progress bar and
// close button, and the banner strip at the bottom. The desktop draws it; while a video plays
// it takes every press and key, as the SDK's own screen does on a phone. The game's UI lays out
// above the banner strip while the strip shows.

#include <functional>
#include <string>

#include "platform/Widget.h"

class Input;

struct AdVideo {
    std::string network;   // "Tapsell" or "Adivery"
    std::string unit;      // zone or placement id
    float length = 15;     // seconds of real time
    float closeAt = -1;    // the simulated viewer closes it this far in; -1: waits for the button
    std::function<void()> onComplete;            // watched to the end: the reward is earned
    std::function<void(bool completed)> onClose; // closed, by the button or the viewer
};

class AdScreen {
public:
    static constexpr float kBannerHeight = 100;  // reference pixels of a 720 x 1280 screen

    // False when a video already plays.
    bool Play(AdVideo video, double now);
    bool VideoShowing() const { return showing; }
    const AdVideo& Video() const { return video; }
    float Progress(double now) const;  // 0..1 of the video watched
    bool Completed() const { return completed; }
    void Close();                      // the close button
    void Advance(double now);          // the end of the video, the simulated viewer's close

    // Layout in screen pixels.
    static Rect CloseButton(int screenWidth, int screenHeight);
    static Rect ProgressBar(int screenWidth, int screenHeight);
    static Rect BannerStrip(int screenWidth, int screenHeight);
    // While a video plays: a release on the close button, or the Back key, closes it; no input
    // reaches the game.
    void HandleInput(Input& input, int screenWidth, int screenHeight);

    // The banner strip, set by the banner SDK.
    bool bannerShowing = false;
    std::string bannerText;

private:
    AdVideo video;
    bool showing = false;
    bool completed = false;
    double started = 0;
    double lastNow = 0;
};
