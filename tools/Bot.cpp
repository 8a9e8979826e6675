/*
 * Finds dribble and shot timings that score by replaying one part of a level, each attempt in a
 * newly booted game fed with pointer events. BotGame boots and loads the scene, Drive runs the
 * frame loop and names the result, and Search walks a fixed grid of plans through a callback, so
 * level parts and tournament parts share it. Difficulty uses the same attempts with sampled
 * timings instead of the grid. Attempts wipe and reuse one folder under the work directory, so
 * bots running at the same time need different work directories.
 */
#include "tools/Bot.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "opponents/AiGkHandler.h"
#include "opponents/TargetMove.h"
#include "platform/Game.h"
#include "play/BallMainManager.h"
#include "play/GameManager.h"
#include "play/SceneHandler.h"
#include "play/Tournament.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"
#include "startup/GameBehaviours.h"
#include "ui/UiHandler.h"

namespace fs = std::filesystem;

static constexpr float kSlowFrame = 1.0f / 30;  // a slow machine's frame time
static constexpr float kPressX = 360, kPressY = 760;  // open pitch, clear of the UI

static const char* const kDives[] = {"LeftDown", "LeftLong", "LeftShort", "MiddleDown", "MiddleUp",
                                     "RightDown", "RightLong", "RightShort", "run", "tackle"};

std::string BotPlan::ToString() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "taps every %.2fs, press %.2fs after armed, hold %.2fs", tapInterval, pressAt, hold);
    return buf;
}

Bot::Bot(BotSetup s) : setup(std::move(s)) {}

std::string Bot::LevelScene(int level) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", level);
    return buf;
}

// Counting stops at the first gap: with scenes 01, 02 and 04 present the result is 2.
int Bot::LevelCount(const std::string& contentDir) {
    int n = 0;
    while (std::filesystem::exists(contentDir + "/scenes/" + LevelScene(n + 1) + ".json")) n++;
    return n;
}

// Owns the game of one attempt. If the boot or the scene load fails, game is left null, so callers
// must test it before use.
struct BotGame {
    std::unique_ptr<Game> game;
    std::string error;

    BotGame(const BotSetup& setup, int level, int part) : BotGame(setup, Bot::LevelScene(level), part) {}
    BotGame(const BotSetup& setup, const std::string& scene, int part) {
        fs::path dir = fs::path(setup.workDir) / "attempt";
        std::error_code ec;
        // Wiping the folder keeps one attempt's saved profile from influencing the next. The error
        // code form does not throw.
        fs::remove_all(dir, ec);
        GameOptions o;
        o.seed = setup.seed;
        o.contentDir = setup.contentDir;
        o.paths = Paths::Under(dir.string());
        o.logSink = [](const std::string&) {};
        game = std::make_unique<Game>(o);
        RegisterGameBehaviours(game->types);
        if (!game->Boot(error)) {
            game.reset();
            return;
        }
        // The profile is filled after the boot that opens it and before the scene load, so the
        // level starts with these abilities and this part.
        ProfileStore& prefs = game->Prefs();
        prefs.SetInt(keys::FirstStart, 1);
        prefs.SetInt(keys::ForceLevel, setup.forceLevel);
        prefs.SetInt(keys::CutLevel, setup.cutLevel);
        prefs.SetInt(keys::Part, part);
        prefs.SetInt(keys::Heart, 5);
        // The pin applies to the next load only, so it has to come directly before LoadNow.
        game->PinNextLoadSeed(setup.seed);
        if (!game->scenes.LoadNow(scene, error)) game.reset();
    }
};

// Boots a whole game just to read the scene handler's list. A failed load or a missing handler
// gives 0, which a caller's loop treats as no parts to play.
int Bot::PartCount(int level) {
    BotGame g(setup, level, 0);
    if (!g.game) return 0;
    Entity* e = g.game->world.FindPath("SceneHandler");
    SceneHandler* sh = e ? e->Get<SceneHandler>() : nullptr;
    return sh ? static_cast<int>(sh->Part.size()) : 0;
}

BotAttempt Bot::Play(int level, int part, const BotPlan& plan) { return PlayAt(level, part, plan, setup.frameTime); }

BotAttempt Bot::PlayAt(int level, int part, const BotPlan& plan, float frameTime) {
    BotGame g(setup, level, part);
    BotAttempt a;
    if (!g.game) {
        a.outcome = "error: " + g.error;
        return a;
    }
    g.game->Tick(frameTime);  // the level starts and shows the part
    a = Drive(*g.game, plan, frameTime, onFrame);
    // Solve and Difficulty report through here too, since both end up in PlayAt. Tournament
    // attempts call Drive directly and do not reach this hook, nor do games that failed to load.
    if (onAttempt) onAttempt(level, part, plan, a);
    return a;
}

BotAttempt Bot::Drive(Game& game, const BotPlan& plan, float frameTime, const FrameHook& onFrame) {
    BotAttempt a;
    // Taps reach the level once the shell's first-half-second tap blocker is gone.
    float waited = 0;
    // The frame cap keeps a panel that never closes from hanging the bot: 120 frames are 2 s at
    // 1/60 and 4 s at 1/30.
    for (int i = 0; i < 120 && UiHandler::instace && UiHandler::instace->Showing(UiHandler::instace->AntiTapPanel); i++) {
        game.Tick(frameTime);
        waited += frameTime;
    }
    Entity* ballEntity = game.world.FindWithTag("Player");
    BallMainManager* ball = ballEntity ? ballEntity->Get<BallMainManager>() : nullptr;
    Entity* gmEntity = ball ? game.world.Get(ball->GameManager) : nullptr;
    if (!ball || !gmEntity || !gmEntity->Get<GameManager>()) {
        a.outcome = "error: no ball or controller in the part";
        return a;
    }
    // The part's entities go with the next scene load; look them up through ids every frame.
    const EntityId ballId = ballEntity->Id();
    const EntityId gmId = gmEntity->Id();
    GameManager* gm = gmEntity->Get<GameManager>();
    const EntityId keeperId = gm->GK.id;
    const EntityId targetId = gm->Target.id;
    // A changed load count means that another scene has replaced the part, which ends the attempt.
    const int loads = game.scenes.LoadCount();

    // The first tap is due 0.4 s after the start, less the time already waited: after 0.1 s it
    // comes at 0.3, after 0.5 s at once. A time of -1 means the press or release has not happened
    // yet.
    float t = 0, nextTap = std::max(0.0f, 0.4f - waited), pressTime = -1, releaseTime = -1;
    bool tapHeld = false, stopped = false;
    const float limit = 30;
    while (t < limit) {
        Entity* be = game.world.Get(ballId);
        Entity* ge = game.world.Get(gmId);
        if (!be || !ge || game.scenes.LoadCount() != loads) break;
        ball = be->Get<BallMainManager>();
        gm = ge->Get<GameManager>();
        // Copied out on each frame because the outcome is chosen after the loop, when the
        // controller may no longer exist.
        stopped = gm->offArrow;
        if (onFrame) onFrame(game, ball->offTap);
        if (Entity* keeper = game.world.Get(keeperId); keeper && keeper->animator) {
            // The last flag seen set wins, both within a frame and over the whole attempt.
            for (const char* d : kDives) {
                if (keeper->animator->GetBool(d)) a.dive = d;
            }
        }
        // A dribble tap is down for exactly one pass of the loop; its release is queued before
        // anything else can be pressed.
        if (tapHeld) {
            game.input.QueuePointerUp(0, kPressX, kPressY);
            tapHeld = false;
        } else if (!a.armed) {
            if (ball->shootArea) {
                a.armed = true;
                a.armedAt = t;
            } else if (ball->offTap) {
                // The ball left before the shooting area was reached. Breaking here leaves
                // cutShort false, so the outcome is "not armed", which Search relies on to drop
                // this dribble.
                break;
            } else if (t >= nextTap) {
                game.input.QueuePointerDown(0, kPressX, kPressY);
                tapHeld = true;
                a.taps++;
                nextTap = t + plan.tapInterval;
            }
        }
        // With armedAt 2.0, pressAt 0.35 and hold 0.45, the press falls on the first frame at or
        // after 2.35. The hold is counted from that frame's real time, so rounding the press to a
        // frame does not shorten it.
        if (a.armed && pressTime < 0 && t >= a.armedAt + plan.pressAt && !tapHeld) {
            game.input.QueuePointerDown(0, kPressX, kPressY);
            pressTime = t;
        }
        if (pressTime >= 0 && releaseTime < 0 && t >= pressTime + plan.hold) {
            game.input.QueuePointerUp(0, kPressX, kPressY);
            releaseTime = t;
        }
        // The queued release is handled in a later Tick, so the shot shows up as offTap on a
        // following pass, and aim and lift are read then.
        if (releaseTime >= 0 && !a.shot && ball->offTap) {
            a.shot = true;
            Entity* target = game.world.Get(targetId);
            a.aimX = target ? target->Position().x : 0;
            a.lift = ball->FForceUp;
        }
        if (gm->goal) {
            a.goal = true;
            break;
        }
        // The ball is off without the bot having released it, so something else ended the attempt.
        if (ball->offTap && !a.shot && releaseTime < 0) {
            a.cutShort = true;
            break;
        }
        // The decision falls 3 s after the release; stop just before it.
        if (releaseTime >= 0 && t > releaseTime + 2.9f) break;
        game.Tick(frameTime);
        t += frameTime;
    }
    // The order matters: a goal outranks everything, and "stopped" is considered only once a shot
    // was made. "no shot" remains for an armed ball that was never seen leaving.
    if (a.goal) a.outcome = "goal";
    else if (a.cutShort) a.outcome = "blocked";
    else if (!a.armed) a.outcome = "not armed";
    else if (!a.shot) a.outcome = "no shot";
    else if (stopped) a.outcome = "stopped";
    else a.outcome = "missed";
    return a;
}

std::optional<BotPlan> Bot::Solve(int level, int part, int* attempts) {
    return Search([&](const BotPlan& plan, float frameTime) { return PlayAt(level, part, plan, frameTime); }, attempts);
}

BotAttempt Bot::PlayTournamentPart(const std::string& part, const BotPlan& plan, float frameTime) {
    // Zero, the default argument, means the setup's frame time.
    if (frameTime <= 0) frameTime = setup.frameTime;
    BotGame g(setup, "Tournament", 0);
    BotAttempt a;
    Tournament* loader = g.game ? g.game->world.Find("Tournament")->Get<Tournament>() : nullptr;
    if (!loader) {
        a.outcome = "error: " + (g.game ? std::string("no part loader") : g.error);
        return a;
    }
    // One band of one pool that holds only this part.
    std::vector<TemplateRef> all = loader->EasyParts;
    all.insert(all.end(), loader->MediumParts.begin(), loader->MediumParts.end());
    all.insert(all.end(), loader->HardParts.begin(), loader->HardParts.end());
    loader->EasyParts.clear();
    for (const TemplateRef& t : all) {
        if (t.name == part) loader->EasyParts = {t};
    }
    if (loader->EasyParts.empty()) {
        a.outcome = "error: no part " + part;
        return a;
    }
    loader->TourHandeler = {{0, 2147483647, 1}};
    g.game->Tick(frameTime);
    return Drive(*g.game, plan, frameTime, onFrame);
}

std::optional<BotPlan> Bot::SolveTournamentPart(const std::string& part, int* attempts) {
    return Search([&](const BotPlan& plan, float frameTime) { return PlayTournamentPart(part, plan, frameTime); },
                  attempts);
}

// Tries up to 4 intervals, 5 holds and 32 press times (0.05 to 3.15 s), 640 plans in all, and
// returns the first that scores at both frame rates. The attempt count covers the 1/60 s runs
// only, not the slower confirmation runs.
std::optional<BotPlan> Bot::Search(const std::function<BotAttempt(const BotPlan&, float frameTime)>& play,
                                   int* attempts) {
    int count = 0;
    for (float interval : {0.45f, 0.3f, 0.2f, 0.65f}) {
        for (float hold : {0.05f, 0.45f, 0.65f, 0.8f, 0.25f}) {
            bool armedOnce = false;
            for (float press = 0.05f; press < 3.2f; press += 0.1f) {
                BotPlan plan{interval, press, hold};
                BotAttempt a = play(plan, 1.0f / 60);
                count++;
                armedOnce = armedOnce || a.armed;
                // A plan must win however fast the game is drawn.
                if (a.goal && play(plan, kSlowFrame).goal) {
                    if (attempts) *attempts = count;
                    return plan;
                }
                // Press time and hold act only after arming, so an unarmed run condemns the tap
                // interval. If that happens on the first press time, armedOnce is still false and
                // the remaining holds are skipped as well: a hopeless interval costs one run.
                if (!a.armed) break;  // this dribble never gets there: try another
            }
            if (!armedOnce) break;
        }
    }
    if (attempts) *attempts = count;
    return std::nullopt;
}

float Bot::Difficulty(int level, int part, int samples, const BotPlan* dribble) {
    // Latin hypercube sampling: the press times and the holds each fall once into every one of
    // `samples` equal strata, paired at random, so the share is far steadier than with independent
    // draws and a small change to a part moves it little.
    Random r(setup.seed * 7919 + level * 131 + part);
    std::vector<int> holdStrata(static_cast<size_t>(std::max(samples, 0)));
    for (int i = 0; i < samples; i++) holdStrata[i] = i;
    for (int i = samples - 1; i > 0; i--) std::swap(holdStrata[i], holdStrata[r.Range(0, i + 1)]);
    int goals = 0;
    for (int i = 0; i < samples; i++) {
        BotPlan plan;
        plan.tapInterval = dribble ? dribble->tapInterval : 0.45f;
        // With 40 samples, i = 10 and a draw of 0.5 the press is at 3 * 10.5 / 40 = 0.79 s. In
        // hold stratum 20 the same draw gives 0.02 + 0.98 * 20.5 / 40 = 0.52 s.
        plan.pressAt = 3.0f * (i + r.Range(0.0f, 1.0f)) / samples;
        plan.hold = 0.02f + 0.98f * (holdStrata[i] + r.Range(0.0f, 1.0f)) / samples;
        if (Play(level, part, plan).goal) goals++;
    }
    return samples > 0 ? static_cast<float>(goals) / samples : 0.0f;
}
