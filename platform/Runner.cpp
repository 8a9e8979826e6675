/*
 * Plays a script against a Game, one command per line, and answers in JSON. Run reads a line and
 * passes it to Execute, which queues input, changes or reads the game's state, or ticks the game;
 * answers leave through Emit. Frames pass only inside commands that run them, each advancing the
 * game by frameTime rather than by measured time. Commands that only queue input, such as press or
 * type, therefore need a frame-running command after them. The first line that fails ends the
 * script.
 */
#include "platform/Runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <istream>
#include <map>
#include <sstream>

#include "platform/Projection.h"
#include "platform/StateJson.h"
#include "platform/ProfileStore.h"
#include "platform/Text.h"

using ojson = nlohmann::ordered_json;

// Frames last between a millisecond and a second, and a line is at most this long.
static const double kMinFrameTime = 0.001;
static const size_t kMaxLineBytes = 64 * 1024;

// Stored texts may be anything; printing them never fails on bytes that are not UTF-8.
static std::string Dump(const ojson& j) { return j.dump(-1, ' ', false, ojson::error_handler_t::replace); }

// Only builds and configures the game; Boot starts it. Type registration, the log's line keeping
// and the silent browser opener are thus in place before Boot runs. An empty dataDir takes the
// paths from the environment.
Runner::Runner(const Options& o) : options(o) {
    out = [](const ojson& j) {
        std::printf("%s\n", Dump(j).c_str());
        std::fflush(stdout);  // a driver on the other end of a pipe reads each line as it comes
    };
    GameOptions g;
    g.seed = o.seed;
    g.contentDir = o.contentDir;
    g.paths = o.dataDir.empty() ? Paths::FromEnvironment() : Paths::Under(o.dataDir);
    g.start = o.start;
    g.offline = o.offline;
    g.backendAddress = o.backendAddress;
    g.backendCaFile = o.backendCaFile;
    g.launchUrl = o.launchUrl;
    if (o.quietLog) g.logSink = [](const std::string&) {};
    game = std::make_unique<Game>(g);
    if (o.registerTypes) o.registerTypes(game->types);
    game->log.SetKeepLines(true);
    if (!o.openBrowser) game->links.opener = [](const std::string&) {};
}

Runner::~Runner() = default;

// A failed game boot is an error, but a link socket that cannot listen is only logged, and the run
// goes on without it. An empty linkSocket skips listening.
bool Runner::Boot(std::string& error) {
    if (!game->Boot(error)) return false;
    if (!options.linkSocket.empty() && !linkSocket.Listen(options.linkSocket, game->links)) {
        game->log.Info("links of a second start are not received (another game listens)");
    }
    return true;
}

// The stamp goes in first because ordered_json prints keys in the order they were added. A key
// named line, frame or time in j would overwrite its value.
void Runner::Emit(ojson j) {
    ojson head;
    head["line"] = line;
    head["frame"] = game->time.frameCount;
    head["time"] = game->time.time;
    for (auto& [k, v] : j.items()) head[k] = v;
    out(head);
}

void Runner::Frames(int n) {
    for (int i = 0; i < n; i++) {
        game->Tick(frameTime);
        if (frameHook) frameHook();
    }
}

// Frames that s seconds take at the current frame time, capped at the script's limit.
static double FramesFor(double s, float frameTime) { return std::ceil(s / frameTime - 1e-6); }

void Runner::Seconds(double s) {
    double n = FramesFor(s, frameTime);
    Frames(!(n > 0) ? 0 : static_cast<int>(std::min(n, options.maxFrames)));
}

static bool ParseKey(const std::string& name, Key& k) {
    static const std::map<std::string, Key> names = {
        {"Escape", Key::Escape}, {"Back", Key::Escape}, {"A", Key::A},         {"S", Key::S},
        {"F11", Key::F11},       {"Return", Key::Return}, {"Space", Key::Space}, {"Left", Key::Left},
        {"Right", Key::Right},   {"Up", Key::Up},         {"Down", Key::Down}, {"Backspace", Key::Backspace}};
    auto it = names.find(name);
    if (it == names.end()) return false;
    k = it->second;
    return true;
}

// Finds the pixel the pointer commands aim at. A widget gives the centre of its rectangle, laid
// out afresh for the current screen size: one at (100, 40) sized 200 by 60 gives (200, 70).
// Anything else has its position projected through the main camera.
bool Runner::ScreenPoint(const std::string& path, Vec2& p, std::string& error) {
    Entity* e = game->world.FindPath(path);
    if (!e) {
        error = "no entity '" + path + "'";
        return false;
    }
    if (e->widget) {
        game->ui.Layout(game->world, game->display.screenWidth, game->display.screenHeight);
        const Rect& r = e->widget->rect;
        p = {r.x + r.w / 2, r.y + r.h / 2};
        return true;
    }
    Entity* cam = game->MainCamera();
    if (!cam || !WorldToScreen(*cam, e->Position(), game->display.screenWidth, game->display.screenHeight, p)) {
        error = "'" + path + "' is not on the screen";
        return false;
    }
    return true;
}

// Takes what is left of the line, so paths and texts may hold spaces. Leading blanks go, trailing
// ones stay and count as part of the argument. Nothing can be read from the stream after it.
static std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    size_t start = rest.find_first_not_of(" \t");
    return start == std::string::npos ? std::string() : rest.substr(start);
}

// Runs one line: the first word picks the branch, which reads its arguments in order from the same
// stream. False comes with error filled in. Blank lines and lines starting with # succeed at once,
// before the UTF-8 test, so a comment may hold other bytes.
bool Runner::Execute(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string cmd;
    if (!(in >> cmd) || cmd[0] == '#') return true;
    Game& g = *game;
    auto number = [&](double& v) -> bool {
        // A NaN compares false with everything and would slip through range tests such as dt < low
        // || dt > high, so only finite values get as far as those.
        if (!(in >> v) || !std::isfinite(v)) {
            error = cmd + ": expected a number";
            return false;
        }
        return true;
    };
    auto word = [&](std::string& w, const char* what) -> bool {
        if (!(in >> w)) {
            error = cmd + ": expected " + what;
            return false;
        }
        return true;
    };
    if (!IsValidUtf8(text)) {
        error = "the line is not UTF-8 text";
        return false;
    }
    auto noMore = [&]() -> bool {
        std::string extra;
        if (in >> extra) {
            error = cmd + ": unexpected '" + extra + "'";
            return false;
        }
        return true;
    };

    if (cmd == "frame_time") {
        double dt;
        if (!number(dt) || !noMore()) return false;
        if (dt < kMinFrameTime || dt > 1) {
            error = "frame_time: must lie in [0.001, 1] seconds";
            return false;
        }
        frameTime = static_cast<float>(dt);
    } else if (cmd == "frames") {
        double n;
        if (!number(n) || !noMore()) return false;
        if (n < 0 || n != std::floor(n) || n > options.maxFrames) {
            error = "frames: expected a whole number of frames";
            return false;
        }
        Frames(static_cast<int>(n));
    } else if (cmd == "seconds") {
        double s;
        if (!number(s) || !noMore()) return false;
        if (s < 0 || s > 100000) {
            error = "seconds: out of range";
            return false;
        }
        // Refused here because Seconds would silently cut the count to maxFrames. At a frame time
        // of 0.001, 100 seconds come to 100000 frames.
        if (FramesFor(s, frameTime) > options.maxFrames) {
            error = "seconds: more than " + std::to_string(static_cast<long long>(options.maxFrames)) +
                    " frames at this frame time";
            return false;
        }
        Seconds(s);
    } else if (cmd == "press" || cmd == "release") {
        double x, y;
        if (!number(x) || !number(y)) return false;
        // Extraction clears the string only once it finds a word, so a line that ends after y
        // leaves primary in place.
        std::string which = "primary";
        in >> which;
        if (which != "primary" && which != "secondary") {
            error = cmd + ": the button is primary or secondary";
            return false;
        }
        int button = which == "primary" ? Input::kPrimary : Input::kSecondary;
        if (cmd == "press") g.input.QueuePointerDown(button, static_cast<float>(x), static_cast<float>(y));
        else g.input.QueuePointerUp(button, static_cast<float>(x), static_cast<float>(y));
    } else if (cmd == "move") {
        double x, y;
        if (!number(x) || !number(y) || !noMore()) return false;
        g.input.QueuePointerMove(static_cast<float>(x), static_cast<float>(y));
    } else if (cmd == "wheel") {
        double dy;
        if (!number(dy) || !noMore()) return false;
        if (std::fabs(dy) > 1000) {
            error = "wheel: at most 1000 notches";
            return false;
        }
        g.input.QueueWheel(static_cast<float>(dy));
    } else if (cmd == "press_on" || cmd == "release_on" || cmd == "click" || cmd == "move_on") {
        std::string path = Rest(in);
        Vec2 p;
        if (path.empty()) {
            error = cmd + ": expected an entity path";
            return false;
        }
        if (!ScreenPoint(path, p, error)) {
            error = cmd + ": " + error;
            return false;
        }
        if (cmd == "move_on") g.input.QueuePointerMove(p.x, p.y);
        else if (cmd == "press_on") g.input.QueuePointerDown(Input::kPrimary, p.x, p.y);
        else if (cmd == "release_on") g.input.QueuePointerUp(Input::kPrimary, p.x, p.y);
        else {
            // Press and release get a frame each, so a tick runs between the two. p is not worked
            // out again, so the release lands where the press did even if the entity has moved in
            // that frame.
            g.input.QueuePointerDown(Input::kPrimary, p.x, p.y);
            Frames(1);
            g.input.QueuePointerUp(Input::kPrimary, p.x, p.y);
            Frames(1);
        }
    } else if (cmd == "key" || cmd == "key_down" || cmd == "key_up") {
        std::string name;
        Key k;
        if (!word(name, "a key name") || !noMore()) return false;
        if (!ParseKey(name, k)) {
            error = cmd + ": unknown key '" + name + "'";
            return false;
        }
        // key holds the key for one frame and runs another after letting go. key_down and key_up
        // run none, so a script can keep a key down over several frames.
        if (cmd == "key_down" || cmd == "key") g.input.QueueKeyDown(k);
        if (cmd == "key") Frames(1);
        if (cmd == "key_up" || cmd == "key") g.input.QueueKeyUp(k);
        if (cmd == "key") Frames(1);
    } else if (cmd == "type") {
        std::string typed = Rest(in);
        if (typed.empty()) {
            error = "type: expected the text to type";
            return false;
        }
        g.input.QueueText(typed);
    } else if (cmd == "seed_next_load") {
        double seed;
        if (!number(seed) || !noMore()) return false;
        // 9007199254740992 is 2^53; up to there a double holds each whole number exactly, while
        // 2^53 + 1 would be rounded to a neighbour and give another seed.
        if (seed < 0 || seed != std::floor(seed) || seed > 9007199254740992.0) {
            error = "seed_next_load: expected a whole number";
            return false;
        }
        g.PinNextLoadSeed(static_cast<uint64_t>(seed));
    } else if (cmd == "set_time") {
        std::string when = Rest(in);
        DateTime t;
        if (!DateTime::Parse(when, t)) {
            error = "set_time: expected yyyy-MM-dd HH:mm:ss";
            return false;
        }
        g.time.localNow = t;
    } else if (cmd == "pref_set_int" || cmd == "pref_set_float" || cmd == "pref_set_string") {
        std::string key;
        if (!word(key, "a key")) return false;
        if (cmd == "pref_set_string") {
            g.Prefs().SetString(key, Rest(in));
        } else {
            double v;
            if (!number(v) || !noMore()) return false;
            if (cmd == "pref_set_int") {
                if (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0) {
                    error = "pref_set_int: expected a 32-bit whole number";
                    return false;
                }
                g.Prefs().SetInt(key, static_cast<int>(v));
            } else {
                g.Prefs().SetFloat(key, static_cast<float>(v));
            }
        }
    } else if (cmd == "pref_get_int" || cmd == "pref_get_float" || cmd == "pref_get_string" || cmd == "pref_has") {
        std::string key;
        if (!word(key, "a key") || !noMore()) return false;
        ojson j{{"cmd", cmd}, {"key", key}};
        // A missing key, or one stored with another type, reads as 0 or an empty text; pref_has
        // tells a missing key from a stored 0. The text of Token is not printed: its answer is ***
        // whether or not it is set.
        if (cmd == "pref_get_int") j["value"] = g.Prefs().GetInt(key);
        else if (cmd == "pref_get_float") j["value"] = g.Prefs().GetFloat(key);
        else if (cmd == "pref_get_string") j["value"] = key == "Token" ? std::string("***") : g.Prefs().GetString(key);
        else j["value"] = g.Prefs().HasKey(key);
        Emit(j);
    } else if (cmd == "pref_delete") {
        std::string key;
        if (!word(key, "a key") || !noMore()) return false;
        g.Prefs().DeleteKey(key);
    } else if (cmd == "print") {
        std::string path = Rest(in);
        Entity* e = path.empty() ? nullptr : g.world.FindPath(path);
        if (!e) {
            error = "print: no entity '" + path + "'";
            return false;
        }
        g.ui.Layout(g.world, g.display.screenWidth, g.display.screenHeight);
        Emit({{"cmd", "print"}, {"entity", EntityStateJson(g, *e)}});
    } else if (cmd == "expect" || cmd == "expect_pref") {
        if (!Expect(cmd, Rest(in), error)) return false;
    } else if (cmd == "scene") {
        if (!noMore()) return false;
        Emit({{"cmd", "scene"}, {"name", g.scenes.ActiveName()}, {"index", g.scenes.ActiveIndex()}});
    } else if (cmd == "entities") {
        if (!noMore()) return false;
        ojson list = ojson::array();
        for (Entity* root : g.world.Roots()) list.push_back({{"name", root->name}, {"active", root->ActiveInHierarchy()}, {"resident", root->IsResident()}});
        Emit({{"cmd", "entities"}, {"roots", list}});
    } else if (cmd == "log") {
        if (!noMore()) return false;
        const auto& lines = g.log.Lines();
        ojson list = ojson::array();
        // logShown marks how far the previous log command got: with 12 lines kept and 9 shown,
        // this lists the last 3.
        for (size_t i = logShown; i < lines.size(); i++) list.push_back(lines[i]);
        logShown = lines.size();
        Emit({{"cmd", "log"}, {"lines", list}});
    } else if (cmd == "pause" || cmd == "resume") {
        if (!noMore()) return false;
        g.Pause(cmd == "pause");
    } else if (cmd == "screen") {
        double w, h;
        if (!number(w) || !number(h) || !noMore()) return false;
        if (w < 1 || h < 1 || w > 16384 || h > 16384) {
            error = "screen: size out of range";
            return false;
        }
        g.display.screenWidth = static_cast<int>(w);
        g.display.screenHeight = static_cast<int>(h);
    } else if (cmd == "permission") {
        std::string what, name;
        if (!word(what, "grant, deny or answer") || !word(name, "a permission or an answer") || !noMore()) return false;
        if (what == "grant" || what == "deny") {
            g.permissions.Set(name, what == "grant");
        } else if (what == "answer") {
            if (name == "grant") g.permissions.SetPolicy(Permissions::Answer::Grant);
            else if (name == "deny") g.permissions.SetPolicy(Permissions::Answer::Deny);
            else if (name == "none") g.permissions.SetPolicy(Permissions::Answer::None);
            else {
                error = "permission answer: grant, deny or none";
                return false;
            }
        } else {
            error = "permission: grant, deny or answer";
            return false;
        }
    } else if (cmd == "network") {
        std::string how;
        if (!word(how, "on, off or device") || !noMore()) return false;
        if (how == "on") g.network.SetMode(Network::Mode::Reachable);
        else if (how == "off") g.network.SetMode(Network::Mode::Unreachable);
        else if (how == "device") g.network.SetMode(Network::Mode::Device);
        else {
            error = "network: on, off or device";
            return false;
        }
    } else if (cmd == "display") {
        if (!noMore()) return false;
        const Display& d = g.display;
        Emit({{"cmd", "display"}, {"screen", {d.screenWidth, d.screenHeight}}, {"render", {d.renderWidth, d.renderHeight}},
              {"fullScreen", d.fullScreen}, {"targetFrameRate", d.targetFrameRate}});
    } else if (cmd == "screenshot") {
        std::string path = Rest(in);
        if (path.empty()) {
            error = "screenshot: expected a file path";
            return false;
        }
        std::string why;
        // Without a hook the command still succeeds and reports saved as false, so a script need
        // not know whether one is set.
        if (screenshotHook && !screenshotHook(path, why)) {
            error = "screenshot: " + why;
            return false;
        }
        Emit({{"cmd", "screenshot"}, {"path", path}, {"saved", static_cast<bool>(screenshotHook)}});
    } else if (cmd == "link") {
        std::string url = Rest(in);
        if (url.empty()) {
            error = "link: expected an address";
            return false;
        }
        g.links.Post(url);
    } else if (cmd == "net_wait") {
        double bound = 10;
        std::string extra;
        if (in >> bound) {
            if (in >> extra || !(bound > 0 && bound <= 600)) {
                error = "net_wait: at most one number of seconds, 0 to 600";
                return false;
            }
        }
        // Frames until no request is out, blocking on the answers between frames.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(bound);
        int frames = 0;
        // At least two frames run unless the time is up, so a request that the second frame sends
        // is waited for as well. The bound is real time, not game time. When it passes with
        // requests still out, settled is false but the line succeeds.
        do {
            Frames(1);
            frames++;
            if (g.http.InFlight() > 0) g.http.WaitForAnswer(0.05);
        } while ((g.http.InFlight() > 0 || frames < 2) && std::chrono::steady_clock::now() < until);
        Emit({{"cmd", "net_wait"}, {"settled", g.http.InFlight() == 0}, {"frames", frames}});
    } else if (cmd == "opened") {
        if (!noMore()) return false;
        Emit({{"cmd", "opened"}, {"addresses", g.links.opened}});
    } else if (cmd == "ad") {
        if (!AdCommand(in, error)) return false;
    } else if (cmd == "activity") {
        if (!noMore()) return false;
        ojson list = ojson::array();
        for (const Intent& i : g.activity.started) list.push_back({{"action", i.action}, {"data", i.data.text}});
        Emit({{"cmd", "activity"}, {"started", list}});
    } else {
        error = "unknown command '" + cmd + "'";
        return false;
    }
    return true;
}

// "expect PATH WHAT OP VALUE" and "expect_pref KEY OP VALUE": the line fails unless the state
// compares so. WHAT is active, text, interactable, material, children or TYPE.FIELD of a behaviour; OP is
// == or !=; VALUE is a JSON value, or else text.
bool Runner::Expect(const std::string& cmd, const std::string& rest, std::string& error) {
    std::istringstream in(rest);
    std::string path, what, op;
    bool pref = cmd == "expect_pref";
    // For expect_pref the first word is the key and WHAT is left out. PATH is one word here,
    // unlike in print or click, so an entity path with spaces does not fit.
    if (!(in >> path) || (!pref && !(in >> what)) || !(in >> op) || (op != "==" && op != "!=")) {
        error = pref ? "expect_pref: expected KEY ==|!= VALUE" : "expect: expected PATH WHAT ==|!= VALUE";
        return false;
    }
    std::string text = Rest(in);
    // The parse does not throw; a text that is not JSON is compared as written. So 3 is a number,
    // "3" in quotes is a text, Play is the text Play, and an empty VALUE is the empty text.
    ojson want = ojson::parse(text, nullptr, false);
    if (want.is_discarded()) want = text;
    Game& g = *game;
    ojson have;
    if (pref) {
        // Refused for both operators, because the failure message below prints the value it found.
        if (path == "Token") {
            error = "expect_pref: the token is never shown";
            return false;
        }
        // The wanted value's type picks the getter, as a read with the wrong type returns its
        // default: 1 reads an int, 1.0 a float, and true or false asks whether the key exists. A
        // missing key equals 0 or an empty text.
        if (want.is_number_integer()) have = g.Prefs().GetInt(path);
        else if (want.is_number()) have = g.Prefs().GetFloat(path);
        else if (want.is_boolean()) have = g.Prefs().HasKey(path);
        else have = g.Prefs().GetString(path);
    } else {
        Entity* e = g.world.FindPath(path);
        if (!e) {
            error = "expect: no entity '" + path + "'";
            return false;
        }
        g.ui.Layout(g.world, g.display.screenWidth, g.display.screenHeight);
        ojson state = EntityStateJson(g, *e);
        // Fixed words are tried first, then TYPE.FIELD split at the first dot: Door.open looks for
        // the field open in behaviours of type Door, and the last one that has it wins. Whatever
        // matches nothing leaves have null.
        size_t dot = what.find('.');
        if (what == "active") have = state["active"];
        else if (what == "children") have = e->ChildCount();
        else if ((what == "text" || what == "interactable") && state.contains("widget")) have = state["widget"][what];
        else if (what == "material" && state.contains("mesh")) have = state["mesh"]["material"];
        else if (dot != std::string::npos) {
            for (const ojson& b : state["behaviours"]) {
                if (b["type"] == what.substr(0, dot) && b["fields"].contains(what.substr(dot + 1))) {
                    have = b["fields"][what.substr(dot + 1)];
                }
            }
        }
        // A null that was not asked for means there is nothing to compare, and fails even with !=.
        // Wanting null itself goes on to the comparison, so == null holds for something absent.
        if (have.is_null() && !want.is_null()) {
            error = "expect: '" + path + "' has no " + what;
            return false;
        }
    }
    if ((have == want) != (op == "==")) {
        error = cmd + ": " + path + (pref ? "" : " " + what) + " is " + Dump(have) + (op == "==" ? ", not " : ", expected other than ") +
                Dump(want);
        return false;
    }
    return true;
}

// One line without its newline. False at the end of the script, on a read error (the
// stream's bad bit) and on a line past the limit (tooLong).
static bool ReadLine(std::istream& in, std::string& text, bool& tooLong) {
    text.clear();
    tooLong = false;
    char c;
    while (in.get(c)) {
        if (c == '\n') return true;
        // Tested before the byte is added: a line of exactly 65536 bytes passes if its newline
        // follows, and one more byte trips the limit. Input without newlines therefore cannot grow
        // text without bound.
        if (text.size() == kMaxLineBytes) {
            tooLong = true;
            return false;
        }
        text += c;
    }
    // The stream has ended. A last line without a newline still counts, while an empty one means
    // there was nothing more; bytes gathered before a read error are not handed on as a line.
    return !text.empty() && !in.bad();
}

// Returns true at the end of the script and also when the game asks to quit; lineNumber is then
// the number of lines read. After false it is the line that failed, and error says why.
bool Runner::Run(std::istream& script, std::string& error, int& lineNumber) {
    std::string text;
    lineNumber = 0;
    bool tooLong = false;
    while (true) {
        bool got = ReadLine(script, text, tooLong);
        lineNumber++;
        line = lineNumber;
        if (tooLong) {
            error = "longer than " + std::to_string(kMaxLineBytes) + " bytes";
            return false;
        }
        // Comes before the test of got, since a read error also yields no line and would otherwise
        // pass for the end of the script.
        if (script.bad()) {
            error = "the script cannot be read";
            return false;
        }
        if (!got) {
            lineNumber--;
            break;
        }
        if (!Execute(text, error)) {
            // error may repeat pieces of the script or of the game's texts, so it is escaped here,
            // where each failure from Execute passes.
            error = EscapeForTerminal(error);
            return false;
        }
        // Asked after the whole line has run, so a frames command finishes its count even if the
        // game asks to quit midway.
        if (game->QuitRequested()) break;
    }
    return true;
}
