#pragma once
// The screen: its size, the rendering resolution and the frame-rate cap.

struct Display {
    int screenWidth = 720;   // the window or the phone's screen, pixels
    int screenHeight = 1280;
    int renderWidth = 720;   // what the game draws at, set by the resolution rule
    int renderHeight = 1280;
    bool fullScreen = false;
    int targetFrameRate = -1;  // -1: the platform's default
    bool screenNeverSleeps = false;  // the screen neither dims nor locks while the game runs

    float Aspect() const { return screenHeight > 0 ? static_cast<float>(screenWidth) / screenHeight : 1.0f; }
    void SetResolution(int w, int h, bool full) {
        renderWidth = w;
        renderHeight = h;
        fullScreen = full;
    }
};
