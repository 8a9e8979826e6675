#pragma once
// The windowed game: the window, the renderer and the sound around the same Game that the
// headless runner plays.

#include <iosfwd>
#include <string>

#include "platform/Runner.h"

class DesktopApp {
public:
    static constexpr int kNoWindow = -100;

    // Plays in a window, fed real frame times, until the window closes or the game quits.
    // kNoWindow when no window or OpenGL context can be made.
    static int RunWindowed(const Runner::Options& options);
    // Plays the script as the headless runner does, drawing with the real renderer: its
    // "screenshot PATH" lines save PNGs, and the final frame goes to png when that is set.
    // With showWindow the run shows in a window; otherwise it draws offscreen.
    static int RunScript(const Runner::Options& options, std::istream& script, const std::string& png, bool showWindow);
};
