#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context. The game area keeps the aspect of
// the rendering resolution inside the window, with bars where the window's shape differs;
// the game's screen is that area. Events become the game's input, pause and quit.

#include <string>

#include "platform/Widget.h"

struct SDL_Window;
struct Display;
class Game;
class Renderer;

struct GameArea {
    int x = 0, y = 0, w = 1, h = 1;  // drawable pixels, top left origin
};

class DesktopWindow {
public:
    // The largest centred area of the render's aspect inside the drawable.
    static GameArea FitArea(int drawableWidth, int drawableHeight, int renderWidth, int renderHeight);
    // A drawable point in the game's screen pixels (outside the area gives points off screen).
    static Vec2 ToScreen(const GameArea& area, float x, float y) { return {x - area.x, y - area.y}; }

    DesktopWindow() = default;
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // A portrait window (450 x 800, smaller when the desktop is) and its context.
    bool Open(const char* title, bool hidden, std::string& error);
    // Window events, and with feedInput the pointer and keys go to the game's input.
    // M toggles muteToggled. Closing the window quits the game.
    void PollEvents(Game& game, bool feedInput, bool& muteToggled);
    // The game area for the rendering resolution; the display's screen becomes its size.
    void UpdateArea(const Display& display);
    void ApplyScreen(Display& display) const;
    void Present(const Renderer& renderer);
    void ToggleFullscreen();

    bool Minimized() const { return minimized; }
    bool Closed() const { return closed; }
    bool VSync() const { return vsync; }
    const GameArea& Area() const { return area; }

private:
    void SetPaused(Game& game, bool on);
    Vec2 WindowToScreen(float x, float y) const;

    SDL_Window* window = nullptr;
    void* context = nullptr;
    GameArea area;
    int drawableWidth = 1, drawableHeight = 1;
    float pointScale = 1;  // drawable pixels per window point
    long long finger = -1;
    bool minimized = false;
    bool focused = true;
    bool paused = false;
    bool closed = false;
    bool vsync = false;
};
