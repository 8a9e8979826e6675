#include "platform/Game.h"

#include "platform/AudioSource.h"
#include "platform/AutoDestroy.h"
#include "platform/EffectOnEnable.h"
#include "platform/GroundMarker.h"
#include "platform/HideAfter.h"
#include "platform/PanZoomCamera.h"
#include "platform/ProfileStore.h"
#include "platform/TrailEmitter.h"
#include "platform/WorldPin.h"

// Entities just made, each with its description and the root its references start from.
using MadeList = std::vector<std::pair<Entity*, std::pair<const EntityDesc*, Entity*>>>;
static void Populate(Game& game, MadeList& made, Entity* copyRoot, bool wholeScene, std::string& error);


Game::Game(const GameOptions& o)
    : log(o.logSink ? Log(o.logSink) : Log()),
      random(o.seed),
      content(types),
      physics(0.02f),
      world(*this, physics),
      scenes(*this),
      analytics(o.paths.stateDir, log),
      permissions(o.paths.stateDir, log),
      ads(o.seed),
      activity(log),
      options(o) {
    time.localNow = o.start;
    http.caFile = o.backendCaFile;
    links.launchUrl = o.launchUrl;
    if (options.contentDir.empty()) {
        options.contentDir = DefaultContentDir();
    }
    RegisterPlatformBehaviours(types);
}

void RegisterPlatformBehaviours(BehaviourTypes& types) {
    types.Add<AudioSource>();
    types.Add<AutoDestroy>();
    types.Add<HideAfter>();
    types.Add<GroundMarker>();
    types.Add<PanZoomCamera>();
    types.Add<WorldPin>();
    types.Add<TrailEmitter>();
    types.Add<EffectOnEnable>();
}

Game::~Game() {
    world.DestroyAll();
    scheduler.Clear();
}

bool Game::Boot(std::string& error) {
    if (!content.LoadAll(options.contentDir, error)) {
        return false;
    }
    if (!ads.Load(options.contentDir, options.paths.configDir, log, error)) {
        return false;
    }
    if (options.offline || Network::OfflineSetting(options.paths.configDir, log)) {
        network.SetMode(Network::Mode::Unreachable);
    }
    std::string profilePath = options.profilePath;
    if (profilePath.empty()) {
        profilePath = options.paths.dataDir + "/profile.db";
    }
    prefs = std::make_unique<ProfileStore>(profilePath, &log);
    return scenes.LoadNow(content.SceneNames()[0], error);
}

void Game::Tick(float realDelta) {
    time.BeginFrame(realDelta);
    input.BeginFrame();
    ads.Advance(time.unscaledTime);
    ads.screen.HandleInput(input, display.screenWidth, display.screenHeight);
    mainThread.Drain();
    ui.reservedBottom = ads.screen.bannerShowing ? AdScreen::kBannerHeight : 0;
    for (Entity* cam : world.Cameras()) {
        if (cam->tag == "MainCamera") cam->camera->aspect = display.Aspect();
    }

    RunStarts();

    time.fixedAccumulator += time.deltaTime;
    int steps = 0;
    while (time.fixedAccumulator + 1e-7 >= time.fixedDeltaTime && steps < time.maxStepsPerFrame) {
        // What woke before this step (a part the scene's start activated, or a spawn of the last
        // step) starts before it meets the physics, so that its Start never undoes its first
        // trigger entry, whatever the frame time.
        RunStarts();
        FixedTick();
        time.fixedAccumulator -= time.fixedDeltaTime;
        steps++;
    }
    if (steps == time.maxStepsPerFrame && time.fixedAccumulator > time.fixedDeltaTime) {
        time.fixedAccumulator = 0;  // a stalled frame: drop the backlog rather than spiral
    }

    ui.Layout(world, display.screenWidth, display.screenHeight);
    ui.HandlePointer(*this);
    ui.HandleTyping(*this);

    http.Dispatch();
    links.Dispatch();
    RunStarts();
    world.CollectTicking(ticking);
    for (Behaviour* b : ticking) {
        if (b->started && b->IsActiveAndEnabled()) b->Update();
    }

    scheduler.Run(world, time);
    world.FlushDestroyed();
    scenes.ApplyPending();
    input.EndFrame();
    if (prefs && prefs->TakeSaveNotice()) ShowSaveNotice();
}

// The player hears once that progress is not being saved (the store keeps it in memory and
// saves it with the next change that works); the content's "SaveNotice" says it on screen.
void Game::ShowSaveNotice() {
    Entity* notice = world.FindPath("SaveNotice");
    if (!notice) {
        const EntityDesc* t = content.Template("SaveNotice");
        if (!t) return log.Info("profile: progress is not being saved (no SaveNotice to show)");
        notice = Spawn(*t, nullptr);
        if (!notice) return;
        notice->name = "SaveNotice";
    }
    notice->SetActive(true);
}

void Game::RunStarts() {
    // Only a made, woken, enabled or activated behaviour can be due a Start, and each of those
    // moves the world's version on.
    if (world.Version() == startsDoneAt) return;
    uint64_t version = world.Version();
    world.CollectTicking(ticking);
    bool waiting = false;
    for (Behaviour* b : ticking) {
        if (b->started) continue;
        if (b->IsActiveAndEnabled()) {
            b->started = true;
            b->Start();
        } else {
            waiting = true;
        }
    }
    if (!waiting && world.Version() == version) startsDoneAt = version;
}

void Game::FixedTick() {
    world.CollectTicking(ticking);
    for (Behaviour* b : ticking) {
        if (b->started && b->IsActiveAndEnabled()) b->FixedUpdate();
    }
    physics.SetFixedStep(time.fixedDeltaTime);
    world.PushPhysics();
    physics.Step();
    world.PullPhysics();
    world.DispatchContacts();
    motion.Record(world);
}

void Game::Pause(bool paused) {
    world.CollectTicking(ticking);
    for (Behaviour* b : ticking) {
        if (b->IsActiveAndEnabled()) b->OnApplicationPause(paused);
    }
    if (paused && prefs) prefs->RestartLog(true);
}

void Game::Quit() {
    quitRequested = true;
    world.CollectTicking(ticking);
    for (Behaviour* b : ticking) {
        if (b->IsActiveAndEnabled()) b->OnApplicationQuit();
    }
    if (prefs) prefs->RestartLog(true);
}

Entity* Game::MainCamera() const {
    if (mainCameraVersion != world.Version()) {
        mainCameraVersion = world.Version();
        Entity* cam = world.FindWithTag("MainCamera");
        mainCamera = cam && cam->camera ? cam->Id() : EntityId{};
    }
    return world.Get(mainCamera);
}

Entity* Game::RenderCamera() const {
    Entity* best = nullptr;
    std::vector<Entity*> stack;
    for (Entity* root : world.Roots()) {
        stack.push_back(root);
        while (!stack.empty()) {
            Entity* e = stack.back();
            stack.pop_back();
            if (!e->ActiveInHierarchy()) continue;
            if (e->camera && (!best || e->camera->depth > best->camera->depth)) best = e;
            for (int i = e->ChildCount() - 1; i >= 0; i--) {
                if (Entity* c = e->GetChild(i)) stack.push_back(c);
            }
        }
    }
    return best;
}

Material* Game::GetMaterial(const MaterialRef& m) {
    auto& list = content.Materials();
    return m.index >= 0 && m.index < static_cast<int>(list.size()) ? &list[m.index] : nullptr;
}

void Game::Destroy(Entity& e, float delay) {
    if (delay > 0) {
        scheduler.DestroyLater(e.Id(), delay, time);
    } else {
        world.Destroy(e);
    }
}

Entity* Game::Spawn(const TemplateRef& t, const Vec3* position, Entity* parent) {
    if (!t.desc) {
        log.Error("spawn: no template" + (t.name.empty() ? std::string() : " '" + t.name + "'"));
        return nullptr;
    }
    return Spawn(*t.desc, position, parent);
}

Entity* Game::Spawn(const EntityDesc& d, const Vec3* position, Entity* parent) {
    std::string error;
    world.BeginBuild();
    Entity* e = Instantiate(d, parent, true, error);
    if (e && position) {
        e->SetPosition(*position);
        e->SetRotation(kQuatIdentity);
    }
    world.FinishBuild();
    if (!error.empty()) log.Error("spawn: " + error);
    return e;
}

// FNV-1a: the same on every machine, unlike std::hash.
static uint64_t NameHash(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

void Game::LoadSceneDesc(const SceneDesc& desc) {
    if (prefs) prefs->RestartLog(false);  // the log stops growing here rather than in a frame's write
    world.DestroyScene();
    ui.Reset();
    physics.ResetIfEmpty();
    // The draws go on from the last scene, so a retry is a fresh attempt. A load asked to be
    // repeatable (the bot, the tests) plays out the same for the same input, whatever came
    // before it.
    if (pinnedSeed) {
        random.Seed(*pinnedSeed ^ NameHash(desc.name));
        pinnedSeed.reset();
    }
    time.fixedAccumulator = 0;
    render = desc.render;
    physics.SetGravity(desc.gravity);
    std::string error;
    world.BeginBuild();
    // Every entity of the scene exists before any reference is resolved, so that a reference
    // may name an entity written later in the file.
    MadeList made;
    made.reserve(lastSceneSize);
    for (const EntityDesc& d : desc.entities) {
        CreateTree(d, nullptr, nullptr, made);
    }
    lastSceneSize = made.size();
    Populate(*this, made, nullptr, true, error);
    world.FinishBuild();
    if (!error.empty()) log.Error("scene '" + desc.name + "': " + error);
}

Entity* Game::CreateTree(const EntityDesc& d, Entity* parent, Entity* copyRoot,
                         std::vector<std::pair<Entity*, std::pair<const EntityDesc*, Entity*>>>& made) {
    Entity* e = world.Create(d.name, parent);
    e->tag = d.tag;
    e->localPosition = d.position;
    e->localRotation = d.Rotation();
    e->localScale = d.scale;
    e->SetActive(d.active);
    e->body = d.body;
    e->collider = d.collider;
    e->animator = d.animator;
    e->mesh = d.mesh;
    e->camera = d.camera;
    e->widget = d.widget;
    if (d.resident && !parent) e->MarkResident();
    // References inside a copy of a template are looked up from the copy's root first.
    Entity* root = !d.templateName.empty() ? e : copyRoot;
    made.push_back({e, {&d, root}});
    world.ReserveChildren(*e, d.children.size());
    for (const EntityDesc& c : d.children) CreateTree(c, e, root, made);
    return e;
}

static bool ResolveBinding(World& world, Entity* self, Entity* root, const std::vector<Entity*>* scene, Binding& b) {
    if (!b.IsSet()) return true;  // nothing to call: nothing to find
    Entity* t = b.targetPath.empty() ? self : ResolveAuthoredPath(world, root, b.targetPath, true, b.targetAt, scene);
    if (t) b.target = t->Id();
    if (b.argPath.empty()) return t != nullptr;
    Entity* arg = ResolveAuthoredPath(world, root, b.argPath, false, b.argAt, scene);
    if (arg) b.argEntity = arg->Id();
    return t != nullptr && arg != nullptr;
}

// Behaviours with their fields, widget bindings and physics objects of entities just made.
// wholeScene: made is a scene's every entity, so the references worked out from its
// description apply.
static void Populate(Game& game, MadeList& made, Entity* copyRoot, bool wholeScene, std::string& error) {
    World& world = game.world;
    std::vector<Entity*> sceneEntities;
    if (wholeScene) {
        sceneEntities.reserve(made.size());
        for (auto& m : made) sceneEntities.push_back(m.first);
    }
    const std::vector<Entity*>* scene = wholeScene ? &sceneEntities : nullptr;
    for (auto& [e, info] : made) {
        const EntityDesc& desc = *info.first;
        Entity* root = info.second ? info.second : copyRoot;
        Entity* self = e;  // clang 14 cannot capture a structured binding
        auto where = [&world, self] { return "entity '" + world.PathOf(*self) + "'"; };
        for (const BehaviourDesc& bd : desc.behaviours) {
            std::unique_ptr<Behaviour> b = game.types.Make(bd.type);
            if (!b) continue;  // checked when the content was read
            Behaviour* raw = world.AddBehaviour(*e, std::move(b));
            if (bd.isConverted && ApplyConvertedFields(*raw, bd.converted, world, root, scene)) continue;
            std::string fieldError;
            if (!ApplyFields(*raw, bd.fields, game.content, &world, root, where() + ": " + bd.type, fieldError) && error.empty()) {
                error = fieldError;
            }
        }
        if (e->widget) {
            Widget& w = *e->widget;
            for (Binding* b : {&w.onClick, &w.onDown, &w.onUp, &w.onValueChanged}) {
                if (!ResolveBinding(world, e, root, scene, *b) && error.empty()) {
                    error = where() + ": widget: no entity '" + b->targetPath + "' or '" + b->argPath + "' for '" +
                            b->method + "'";
                }
            }
        }
    }
    for (auto& [e, info] : made) {
        world.AttachPhysics(*e);
    }
}

Entity* Game::Instantiate(const EntityDesc& d, Entity* parent, bool asCopy, std::string& error) {
    MadeList made;
    Entity* top = CreateTree(d, parent, nullptr, made);
    Populate(*this, made, asCopy ? top : nullptr, false, error);
    return top;
}
