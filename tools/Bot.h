#pragma once
// The bot plays one part of a level through the player's own input: taps to dribble, a press
// in the shooting area and its release. Every attempt is a fresh, deterministic run of the
// part (the bot pins the seed of each load), so it finds timings that score by searching over
// re-runs.

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Game;

// One attempt: when to tap, when to press for the shot and how long to hold.
struct BotPlan {
    float tapInterval = 0.5f;  // seconds between dribble taps until the ball is armed
    float pressAt = 0;         // seconds after the ball is armed
    float hold = 0.05f;        // seconds the shooting press is held

    std::string ToString() const;
};

struct BotAttempt {
    bool armed = false;        // the ball reached the shooting area
    bool shot = false;         // the shot was released
    bool goal = false;
    bool cutShort = false;     // a defender, the keeper or the limits ended it first
    int taps = 0;
    float armedAt = 0;         // seconds after the part started
    float aimX = 0;            // where the aim target stood at the release
    float lift = 0;            // the shot's lift
    std::string dive;          // the keeper's animation, if he moved
    std::string outcome;       // "goal", "stopped" (keeper or limits), "missed", "blocked", "not armed"
};

struct BotSetup {
    std::string contentDir;    // empty: the build's content
    std::string workDir;       // a scratch directory for the attempts' profiles
    uint64_t seed = 1;
    int forceLevel = 0;
    int cutLevel = 0;
    float frameTime = 1.0f / 60;  // the frame time the attempts are played at
};

class Bot {
public:
    explicit Bot(BotSetup setup);

    // The scene of level n ("01", "02", ...) and its number of parts.
    static std::string LevelScene(int level);
    // Levels 1..n whose scenes exist in the content folder.
    static int LevelCount(const std::string& contentDir);
    int PartCount(int level);

    BotAttempt Play(int level, int part, const BotPlan& plan);  // at the setup's frame time
    BotAttempt PlayAt(int level, int part, const BotPlan& plan, float frameTime);
    // Plays the part now showing in a running game, up to its goal or just before the decision
    // 3 s after the release. The game goes on from there.
    // onFrame, if set, sees every frame of the attempt, and whether the ball has been kicked.
    using FrameHook = std::function<void(Game&, bool kicked)>;
    static BotAttempt Drive(Game& game, const BotPlan& plan, float frameTime = 1.0f / 60, const FrameHook& onFrame = {});
    // The first plan of a fixed search order that scores both at 1/60 s and at 1/30 s, or none.
    std::optional<BotPlan> Solve(int level, int part, int* attempts = nullptr);
    // The share of sampled press times and holds that score, with the dribble of a good plan.
    float Difficulty(int level, int part, int samples, const BotPlan* dribble = nullptr);

    // A part template of the Tournament's pools, played alone in the scene "Tournament".
    BotAttempt PlayTournamentPart(const std::string& part, const BotPlan& plan, float frameTime = 0);
    std::optional<BotPlan> SolveTournamentPart(const std::string& part, int* attempts = nullptr);

    // Each finished attempt, for the demo's printout.
    std::function<void(int level, int part, const BotPlan&, const BotAttempt&)> onAttempt;
    // Every frame of every attempt, from the first frame that shows the part.
    FrameHook onFrame;

private:
    static std::optional<BotPlan> Search(const std::function<BotAttempt(const BotPlan&, float frameTime)>& play,
                                         int* attempts);

    BotSetup setup;
};
