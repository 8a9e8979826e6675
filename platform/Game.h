#pragma once
// The running game: one object that owns the engine's parts and drives a frame.
//
// One frame (Tick), in this order:
//   1. the clock advances (scaled and real time, the local date-time); queued input applies;
//      the ad SDKs advance (a playing video takes the input); work handed to the main thread runs;
//   2. Start runs for behaviours that have not started yet;
//   3. physics ticks, as many as the scaled time calls for (at most maxStepsPerFrame), each
//      after Start of what woke since the last one: FixedUpdate of every behaviour, one
//      physics step, then trigger and collision entries;
//   4. the pointer reaches the UI (button clicks, the play control's press and release);
//   5. answers of HTTP requests and arrived links reach their handlers; Update of every behaviour (Start first for any woken since step 2);
//   6. due delayed calls, routine steps and timed destroys;
//   7. destroyed entities go; a requested scene load happens.
// A behaviour whose entity is deactivated or destroyed during the frame gets no further call
// in it. Behaviours made during a tick first tick in the next frame.

#include <memory>
#include <optional>
#include <string>

#include "platform/Activity.h"
#include "platform/Ads.h"
#include "platform/Analytics.h"
#include "platform/Audio.h"
#include "platform/BehaviourTypes.h"
#include "platform/Content.h"
#include "platform/Display.h"
#include "platform/Http.h"
#include "platform/Input.h"
#include "platform/Links.h"
#include "platform/Log.h"
#include "platform/MotionHistory.h"
#include "platform/MainThread.h"
#include "platform/Network.h"
#include "platform/Paths.h"
#include "platform/Permissions.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Scenes.h"
#include "platform/Scheduler.h"
#include "platform/Time.h"
#include "platform/Ui.h"
#include "platform/World.h"

class ProfileStore;

struct GameOptions {
    uint64_t seed = 1;
    std::string contentDir;   // empty: the build's content folder
    Paths paths;              // where the profile, analytics and settings live
    std::string profilePath;  // empty: paths.dataDir + "/profile.db"
    DateTime start;           // the device's local date-time at the first frame
    Log::Sink logSink;        // empty: stderr
    std::string backendAddress;  // the backend's base address; empty: none configured
    std::string backendCaFile;   // a certificate (PEM) the backend's TLS may chain to, besides the system's
    std::string launchUrl;       // the link the game was started with
    int versionCode = 1;         // the app's version code, reported at launch
    bool offline = false;        // the device reports no internet, whatever it has
};

class Game {
public:
    explicit Game(const GameOptions& options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Reads the content, opens the profile and loads the scene at position 0.
    bool Boot(std::string& error);
    void Tick(float realDelta);
    void Pause(bool paused);  // the app went to the background or came back
    void Quit();
    bool QuitRequested() const { return quitRequested; }

    // A copy of a template: at position with no rotation when a position is given, as a child
    // when a parent is given. Null, with an error in the log, when the template is not set.
    Entity* Spawn(const TemplateRef& t, const Vec3* position = nullptr, Entity* parent = nullptr);
    Entity* Spawn(const EntityDesc& d, const Vec3* position = nullptr, Entity* parent = nullptr);
    void Destroy(Entity& e, float delay = 0);

    Material* GetMaterial(const MaterialRef& m);
    Entity* MainCamera() const;    // the active camera tagged "MainCamera"
    Entity* RenderCamera() const;  // the active camera with the greatest depth
    ProfileStore& Prefs() { return *prefs; }
    const GameOptions& Options() const { return options; }

    // The next scene load draws its random numbers from this seed (and the scene's name), so
    // that it plays out the same for the same input. Loads draw on from the last one otherwise.
    void PinNextLoadSeed(uint64_t seed) { pinnedSeed = seed; }

    // Internal: replaces the scene with desc (Scenes calls it).
    void LoadSceneDesc(const SceneDesc& desc);

    Log log;
    Random random;
    Time time;
    Input input;
    Display display;
    Audio audio;
    RenderSettings render;
    BehaviourTypes types;
    Content content;
    Physics physics;
    World world;
    Scheduler scheduler;
    Scenes scenes;
    Ui ui;
    Analytics analytics;
    Permissions permissions;
    MotionHistory motion;  // for drawing between physics steps; off unless a window switches it on
    Network network;
    MainThread mainThread;  // work handed over from other threads, run at the start of a frame
    Ads ads;
    Activity activity;  // the app's current activity: intents that leave the game
    Links links;
    Http http;  // handlers run only from Tick, so a game that ends drops answers still out

private:
    Entity* Instantiate(const EntityDesc& d, Entity* parent, bool asCopy, std::string& error);
    Entity* CreateTree(const EntityDesc& d, Entity* parent, Entity* copyRoot,
                       std::vector<std::pair<Entity*, std::pair<const EntityDesc*, Entity*>>>& made);
    void RunStarts();
    void ShowSaveNotice();
    void FixedTick();

    GameOptions options;
    std::unique_ptr<ProfileStore> prefs;
    std::vector<Behaviour*> ticking;
    uint64_t startsDoneAt = 0;  // the world version after which nothing was left to start
    bool quitRequested = false;
    std::optional<uint64_t> pinnedSeed;
    size_t lastSceneSize = 0;  // entities the last scene load made (room kept for the next)
    // MainCamera's answer, kept until the world changes (see World::Changed).
    mutable uint64_t mainCameraVersion = 0;
    mutable EntityId mainCamera;
};
