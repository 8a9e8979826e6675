/*
 * Runs the game on a desktop through SDL, either live in a window or driven by a script. Both ways
 * start SDL video, open a window, set up the renderer and boot the runner, in that order, and any
 * failure prints its reason to stderr and becomes the exit code. The live loop polls events,
 * ticks, draws, presents and then sleeps to keep the frame rate; the scripted way leaves the
 * stepping to the runner and draws through hooks.
 */
#include "platform/desktop/DesktopApp.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <istream>

#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/Renderer.h"
#include "platform/desktop/SoundMixer.h"
#include "platform/desktop/SoundSettings.h"

static bool StartVideo() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "zentrovale: no video: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

// Returns 0 after a normal quit, kNoWindow when video, window or renderer fails, and 1 when the
// game does not boot.
int DesktopApp::RunWindowed(const Runner::Options& options) {
    if (!StartVideo()) return kNoWindow;
    int code = 0;
    {
        // The inner block destroys the window and everything made after it before SDL_Quit runs.
        DesktopWindow window;
        std::string error;
        if (!window.Open("zentrovale", false, error)) {
            std::fprintf(stderr, "zentrovale: %s\n", error.c_str());
            code = kNoWindow;
        } else {
            Runner runner(options);
            Game& game = runner.GetGame();
            game.activity.opener = Activity::Opener::Desktop;  // a player's store page opens for real
            Paths paths = options.dataDir.empty() ? Paths::FromEnvironment() : Paths::Under(options.dataDir);
            SoundSettings settings = SoundSettings::Load(paths.configDir, game.log);
            SoundMixer mixer;
            mixer.SetVolume(settings.volume);
            mixer.SetMuted(settings.muted);
            // Sound is optional: if the device does not open, nothing is attached and the game
            // goes on without it.
            if (mixer.Open(game.log)) mixer.Attach(game.audio, game.log);

            Renderer renderer;
            game.motion.enabled = true;  // the window draws between physics steps
            if (!renderer.Init(&game.log, error)) {
                std::fprintf(stderr, "zentrovale: drawing does not start: %s\n", error.c_str());
                code = kNoWindow;
            } else if (!runner.Boot(error)) {
                std::fprintf(stderr, "zentrovale: cannot start: %s\n", error.c_str());
                code = 1;
            } else {
                window.UpdateArea(game.display);
                window.ApplyScreen(game.display);
                const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
                Uint64 last = SDL_GetPerformanceCounter();
                while (true) {
                    Uint64 frameStart = SDL_GetPerformanceCounter();
                    bool muteToggled = false;
                    window.PollEvents(game, true, muteToggled);
                    if (muteToggled) {
                        // Saved at once, not at exit, so the choice holds however the game ends.
                        settings.muted = !settings.muted;
                        mixer.SetMuted(settings.muted);
                        settings.Save(paths.configDir, game.log);
                        game.log.Info(settings.muted ? "sound: muted" : "sound: on");
                    }
                    if (window.Closed() || game.QuitRequested()) break;
                    if (window.Minimized()) {
                        // No ticks or drawing while minimised; the wait returns on an event or
                        // after 100 ms and leaves the event queued for PollEvents. Resetting last
                        // keeps the time spent minimised out of the next dt.
                        SDL_WaitEventTimeout(nullptr, 100);
                        last = SDL_GetPerformanceCounter();
                        continue;
                    }
                    Uint64 now = SDL_GetPerformanceCounter();
                    // a long stall (a dragged window, a breakpoint) counts as one slow frame
                    float dt = static_cast<float>(std::min(0.1, static_cast<double>(now - last) / freq));
                    // Time beyond the cap is dropped, not caught up: after a 3 s stall the game
                    // moves on by 0.1 s.
                    last = now;
                    window.UpdateArea(game.display);
                    window.ApplyScreen(game.display);
                    game.Tick(dt);
                    // The tick itself may ask to quit; then its frame is not drawn.
                    if (game.QuitRequested()) break;
                    renderer.Draw(game);
                    window.Present(renderer);
                    int cap = game.display.targetFrameRate;
                    // A target of 0 or less means no sleep here.
                    if (cap > 0) {
                        double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / freq;
                        // At a cap of 60, a frame that took 10 ms leaves 6.67 ms, cut to a 6 ms
                        // delay, so rounding never lengthens the sleep.
                        double rest = 1.0 / cap - spent;
                        if (rest > 0.0005) SDL_Delay(static_cast<Uint32>(rest * 1000));
                    }
                }
            }
            // The mixer is destroyed before the runner that owns the game, so the audio hooks are
            // cleared while both still exist.
            game.audio.backendPlay = nullptr;
            game.audio.backendStop = nullptr;
        }
    }
    SDL_Quit();
    return code;
}

// Returns 0 on success, 1 when setup or the final screenshot fails, and 3 when the script stops
// with an error. An empty png means no final picture.
int DesktopApp::RunScript(const Runner::Options& options, std::istream& script, const std::string& png, bool showWindow) {
    // Has to come before StartVideo, as SDL picks its video driver during SDL_Init; the 1
    // overrides a value already set.
    if (!showWindow) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!StartVideo()) return 1;
    int code = 0;
    {
        DesktopWindow window;
        Renderer renderer;
        // Declared last so that it is destroyed first: its hooks hold references to the window and
        // renderer.
        Runner runner(options);
        Game& game = runner.GetGame();
        std::string error;
        // The renderer is only initialised once the window has opened.
        if (!window.Open("zentrovale", !showWindow, error) || !renderer.Init(&game.log, error)) {
            std::fprintf(stderr, "zentrovale: cannot draw: %s\n", error.c_str());
            code = 1;
        } else if (!runner.Boot(error)) {
            std::fprintf(stderr, "zentrovale: cannot start: %s\n", error.c_str());
            code = 1;
        } else {
            // Draws afresh before saving, since without a shown window no frame is drawn between
            // script steps.
            runner.screenshotHook = [&](const std::string& path, std::string& why) {
                renderer.Draw(game);
                return renderer.SavePng(path, why);
            };
            if (showWindow) {
                // the script decides the screen size; the window only shows the frames
                runner.frameHook = [&] {
                    // There is no mixer here, so a mute key press is dropped.
                    bool ignored = false;
                    window.PollEvents(game, false, ignored);
                    window.UpdateArea(game.display);
                    renderer.Draw(game);
                    window.Present(renderer);
                };
            }
            int line = 0;
            if (!runner.Run(script, error, line)) {
                std::fprintf(stderr, "zentrovale: script line %d: %s\n", line, error.c_str());
                code = 3;
            } else if (!png.empty()) {
                renderer.Draw(game);
                if (!renderer.SavePng(png, error)) {
                    std::fprintf(stderr, "zentrovale: screenshot: %s\n", error.c_str());
                    code = 1;
                }
            }
        }
    }
    SDL_Quit();
    return code;
}
