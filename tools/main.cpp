// zentrovale: the game. Windowed where a display exists; headless with --headless, driven by a
// script of timed actions (see the README).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/LinkSocket.h"
#include "platform/Runner.h"
#include "server/Backend.h"
#include "platform/Text.h"
#include "startup/GameBehaviours.h"
#include "tools/Bot.h"
#include "tools/StartSeed.h"
#if ZV_HAVE_DESKTOP
#include "platform/desktop/DesktopApp.h"
#endif

// Turns the command line into Runner::Options, then picks one way to run: hand a link to a game
// already running, draw a script into a screenshot, open a window, let the bot play, or run a
// script headless. The order in main matters: options come first, then the environment's backend
// settings, then the data paths, then the link handover, and only then the embedded backend, whose
// address the later stages read from the options. Its own exit codes are 2 for bad usage or an
// unreadable script, 1 for a failed start or an unsolved demo part, and 3 for a failing script
// line.
static void Usage() {
    std::fprintf(stderr,
                 "usage: zentrovale [--headless] [--script FILE|-] [--seed N] [--data-dir DIR]\n"
                 "                  [--date \"yyyy-MM-dd HH:mm:ss\"] [--content DIR] [--quiet]\n"
                 "                  [--offline]\n"
                 "                  [--screenshot OUT.png [--window]] [--backend URL [--backend-ca FILE]]\n"
                 "                  ['zentrovale://signin?CODE']\n");
}

// What the game shows without a window: the start-up sequence into the menu.
static const char* kDemoScript =
    "scene\n"
    "seconds 2\n"
    "scene\n"
    "pref_get_int heart\n"
    "pref_get_int coin\n";

// The machine's local date and time, for a game a person plays.
static DateTime LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so March of year 2000 arrives as 100 and 2 and
    // is shifted back here.
    return DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                               local.tm_sec);
}

// Without a window: the bot plays the first levels through the real game, attempt by attempt.
static int PlayDemo(const Runner::Options& options, int levels) {
    // The process id in the name gives two demos running at once separate directories, and keeps
    // the removal at the end away from the rest of dataDir.
    std::string work = (options.dataDir.empty() ? std::filesystem::temp_directory_path().string() : options.dataDir) +
                       "/zentrovale-demo-" + std::to_string(::getpid());
    BotSetup setup;
    setup.contentDir = options.contentDir;
    setup.workDir = work;
    setup.seed = options.seed;
    Bot bot(setup);
    bot.onAttempt = [](int level, int part, const BotPlan& plan, const BotAttempt& a) {
        // Parts count from 0 in the bot's calls and from 1 in the printed text; an empty dive
        // prints as "stays".
        std::printf("level %02d part %d: %s; taps %d, aim x %+.1f, lift %.0f, keeper %s -> %s\n", level, part + 1,
                    plan.ToString().c_str(), a.taps, a.aimX, a.lift, a.dive.empty() ? "stays" : a.dive.c_str(),
                    a.outcome.c_str());
        // Output to a pipe is buffered in blocks, so without the flush the attempts would show up
        // late and in bunches.
        std::fflush(stdout);
    };
    int failed = 0;
    for (int level = 1; level <= levels; level++) {
        int parts = bot.PartCount(level);
        for (int part = 0; part < parts; part++) {
            int attempts = 0;
            if (bot.Solve(level, part, &attempts)) {
                std::printf("level %02d part %d scored after %d attempt%s\n", level, part + 1, attempts, attempts == 1 ? "" : "s");
            } else {
                std::printf("level %02d part %d: no goal in %d attempts\n", level, part + 1, attempts);
                // An unsolved part does not end the demo: the remaining parts are still played,
                // and the count only decides the exit code.
                failed++;
            }
        }
    }
    std::error_code ec;
    // The overload with an error code does not throw, so a failed cleanup leaves the demo's result
    // as it is.
    std::filesystem::remove_all(work, ec);
    return failed == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    Runner::Options options;
    options.registerTypes = RegisterGameBehaviours;
    std::string scriptPath;
    std::string screenshotPath;  // draws the script's run and saves its final frame
    bool showWindow = false;     // with --screenshot: in a visible window rather than offscreen
    bool headless = false;
    bool dateGiven = false;  // headless runs start at a fixed date unless told; a played game at the real one
    bool seedGiven = false;  // likewise a fixed seed, and a fresh one for a played game
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // Captures i by reference, so taking the value also moves the loop past it: with "--seed
        // 7", i ends on "7" and the next round starts behind it. The value is taken whatever it
        // looks like, which lets "--script -" through. A missing value ends the program with 2.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zentrovale: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--headless") {
            headless = true;
        } else if (a == "--script") {
            scriptPath = value("--script");
            // A script never opens a game window by itself; only --screenshot draws one.
            headless = true;
        } else if (a == "--seed") {
            char* end = nullptr;
            const char* v = value("--seed");
            options.seed = std::strtoull(v, &end, 10);
            seedGiven = true;
            // strtoull leaves end at the first character it did not use, so "12x" is refused
            // because end points at the x.
            if (!end || *end) {
                std::fprintf(stderr, "zentrovale: --seed expects a whole number\n");
                return 2;
            }
        } else if (a == "--data-dir") {
            options.dataDir = value("--data-dir");
        } else if (a == "--content") {
            options.contentDir = value("--content");
        } else if (a == "--date") {
            dateGiven = true;
            if (!DateTime::Parse(value("--date"), options.start)) {
                std::fprintf(stderr, "zentrovale: --date expects yyyy-MM-dd HH:mm:ss\n");
                return 2;
            }
        } else if (a == "--screenshot") {
            screenshotPath = value("--screenshot");
        } else if (a == "--window") {
            showWindow = true;
        } else if (a == "--backend") {
            options.backendAddress = value("--backend");
        } else if (a == "--backend-ca") {
            options.backendCaFile = value("--backend-ca");
        } else if (a.find("://") != std::string::npos && a[0] != '-') {
            // The address given to --backend never arrives here, because value() has already
            // consumed it.
            options.launchUrl = a;  // a deep link (the desktop entry passes it)
        } else if (a == "--quiet") {
            options.quietLog = true;
        } else if (a == "--offline") {
            options.offline = true;
        } else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "zentrovale: unknown option '%s'\n", EscapeForTerminal(a).c_str());
            Usage();
            return 2;
        }
    }

    // The command line wins: the variable is read only while the option is empty, and a variable
    // set to nothing counts as not set.
    if (options.backendAddress.empty()) {
        const char* env = std::getenv("ZENTROVALE_BACKEND");
        if (env && *env) options.backendAddress = env;
    }
    if (options.backendCaFile.empty()) {
        const char* env = std::getenv("ZENTROVALE_BACKEND_CA");
        if (env && *env) options.backendCaFile = env;
    }
    Paths paths = options.dataDir.empty() ? Paths::FromEnvironment() : Paths::Under(options.dataDir);

    // A game already runs for this user: hand it the link and end.
    std::string linkSocket = LinkSocket::PathIn(paths.stateDir);
    // Nothing is sent without a link or when a script was given. If no running game takes the
    // link, Send returns false and start-up goes on with the link still in the options. The
    // windowed game below gets this same socket path, which is how the two find each other.
    if (!options.launchUrl.empty() && scriptPath.empty() && LinkSocket::Send(linkSocket, options.launchUrl)) {
        std::fprintf(stderr, "zentrovale: the running game got the link\n");
        return 0;
    }

    // No backend configured: the reference backend runs inside the game, on the loopback, with
    // its file beside the profile.
    std::unique_ptr<Backend> embedded;
    // The backend is owned by a variable outside this block, so it keeps running through the
    // screenshot, window, demo or script run and ends when main returns, after the Runner declared
    // later is gone.
    if (options.backendAddress.empty()) {
        std::string error;
        MakePrivateDirs(paths.dataDir);
        std::unique_ptr<Store> store = OpenStore("sqlite:" + paths.dataDir + "/backend.db", error);
        if (store) {
            BackendConfig config;
            config.outbox = paths.dataDir + "/phone-outbox.txt";  // where the phone codes "arrive"
            std::string configFile = paths.configDir + "/backend.json";  // optional, as zentrovale-server's --config
            // A missing file is no error; the warning is only for one that exists and does not
            // load.
            if (std::filesystem::exists(configFile) && !config.Load(configFile, error)) {
                std::fprintf(stderr, "zentrovale: %s (the backend's defaults apply)\n", EscapeForTerminal(error).c_str());
                // Start again from the defaults, so that nothing a failed Load may have set stays
                // in use. This also wipes the outbox, which is why it is set a second time.
                config = BackendConfig{};
                config.outbox = paths.dataDir + "/phone-outbox.txt";
            }
            embedded = std::make_unique<Backend>(std::move(store), config);
            // Port 0 asks the system for a free port, so several games can each have a backend;
            // the port returned goes into the address.
            int port = embedded->Start("127.0.0.1", 0);
            if (port > 0) options.backendAddress = "http://127.0.0.1:" + std::to_string(port) + "/";
        }
        // Still empty when the store did not open or no port was bound. The game starts all the
        // same.
        if (options.backendAddress.empty()) {
            std::fprintf(stderr, "zentrovale: no backend (%s); online features are off\n", error.c_str());
        }
    }

    // The pointer picks one of three streams, with the built-in demo as default. File and demo
    // both live until main returns, so the pointer stays valid for the whole run.
    std::ifstream file;
    std::istringstream demo(kDemoScript);
    std::istream* script = &demo;
    if (scriptPath == "-") {
        script = &std::cin;
    } else if (!scriptPath.empty()) {
        file.open(scriptPath);
        if (!file) {
            std::fprintf(stderr, "zentrovale: cannot read the script %s\n", EscapeForTerminal(scriptPath).c_str());
            return 2;
        }
        script = &file;
    }

    // Handled before the headless test, so a screenshot works with or without --script and needs
    // no --headless.
    if (!screenshotPath.empty()) {
#if ZV_HAVE_DESKTOP
        return DesktopApp::RunScript(options, *script, screenshotPath, showWindow);
#else
        std::fprintf(stderr, "zentrovale: this build cannot draw, so it takes no screenshots\n");
        return 2;
#endif
    }

    if (!headless) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        // Either variable is enough, X11 or Wayland; one that is set but empty counts as no
        // display.
        if ((display && *display) || (wayland && *wayland)) {
#if ZV_HAVE_DESKTOP
            if (!dateGiven) options.start = LocalNow();
            options.seed = StartSeed(seedGiven, options.seed, true);
            // Passing this number back with --seed gives the next game the same seed.
            std::fprintf(stderr, "zentrovale: seed %llu\n", static_cast<unsigned long long>(options.seed));
            options.openBrowser = true;
            options.linkSocket = linkSocket;
            int code = DesktopApp::RunWindowed(options);
            // Any other value is the finished game's exit code. With kNoWindow the bot takes over,
            // using the seed chosen above.
            if (code != DesktopApp::kNoWindow) return code;
            std::fprintf(stderr, "zentrovale: no game window could be opened; playing headless instead.\n");
#else
            std::fprintf(stderr, "zentrovale: this build has no game window yet; playing headless instead.\n");
#endif
        } else {
            std::fprintf(stderr, "zentrovale: no display found; the bot plays the first levels instead.\n");
        }
        // Three levels of bot play are then the whole run, and their result is the exit code.
        if (scriptPath.empty()) return PlayDemo(options, 3);
    }

    Runner runner(options);
    std::string error;
    if (!runner.Boot(error)) {
        std::fprintf(stderr, "zentrovale: cannot start: %s\n", EscapeForTerminal(error).c_str());
        return 1;
    }

    int line = 0;
    // Run reports the failing line through its last argument; code 3 tells this apart from a
    // failed start.
    if (!runner.Run(*script, error, line)) {
        std::fprintf(stderr, "zentrovale: script line %d: %s\n", line, error.c_str());
        return 3;
    }
    return 0;
}
