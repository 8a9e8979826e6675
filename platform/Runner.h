#pragma once
// The headless runner: plays the real game on the hand-driven clock from a script of timed
// actions and prints what it is asked to as JSON lines. See the README for the script format.

#include <functional>
#include <iosfwd>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Game.h"
#include "platform/LinkSocket.h"

class Runner {
public:
    struct Options {
        uint64_t seed = 1;
        std::string dataDir;     // profile, analytics and permission files go below it
        std::string contentDir;  // empty: the build's content
        DateTime start = DateTime::FromCivil(2026, 1, 1, 12, 0, 0);
        bool quietLog = false;   // keep the game's log out of stderr
        bool offline = false;    // the device reports no internet
        // Adds the game's behaviour types to a new Game before it boots.
        std::function<void(BehaviourTypes&)> registerTypes;
        std::string backendAddress;  // the backend's base address; empty: none
        std::string backendCaFile;   // a certificate the backend's TLS may chain to
        std::string launchUrl;       // the link the game was started with
        bool openBrowser = false;    // addresses really open in the browser (else only recorded)
        std::string linkSocket;      // listen here for the links of a second start; empty: not
        double maxFrames = 10000000;  // frames one line may ask for (a fuzzer asks for fewer)
    };

    explicit Runner(const Options& options);
    ~Runner();

    // Starts the game. False with the reason when the content or the profile fails.
    bool Boot(std::string& error);
    // One script line. False with a message naming the problem on a bad line.
    bool Execute(const std::string& line, std::string& error);
    // A whole script; stops at the first bad line. lineNumber tells which.
    bool Run(std::istream& script, std::string& error, int& lineNumber);

    Game& GetGame() { return *game; }
    void Frames(int n);
    void Seconds(double s);
    float FrameTime() const { return frameTime; }

    // Every printed line goes here (stdout by default).
    std::function<void(const nlohmann::ordered_json&)> out;
    // Set by the desktop side: called after each frame (the window draws it), and by the
    // "screenshot PATH" line (false with the reason when the file cannot be written).
    std::function<void()> frameHook;
    std::function<bool(const std::string& path, std::string& error)> screenshotHook;

private:
    bool AdCommand(std::istringstream& in, std::string& error);  // RunnerAds.cpp
    bool Expect(const std::string& cmd, const std::string& rest, std::string& error);
    bool ScreenPoint(const std::string& path, Vec2& p, std::string& error);
    void Emit(nlohmann::ordered_json j);

    Options options;
    std::unique_ptr<Game> game;
    LinkSocket linkSocket;  // stops before the game goes
    float frameTime = 1.0f / 60.0f;
    int line = 0;
    size_t logShown = 0;
};
