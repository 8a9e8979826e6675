/*
 * Keeps a single pending scene request and carries it out in ApplyPending, so a load asked for in
 * mid-frame does not replace the scene under the code that asked. LoadScene and LoadSceneAsync
 * check the name and store it, and a later request overwrites an earlier one. LoadNow does the
 * actual loading, for ApplyPending as well as for direct callers.
 */
#include "platform/Scenes.h"

#include "platform/Game.h"

Scenes::Scenes(Game& g) : game(g) {}

bool Scenes::LoadScene(const std::string& name) {
    if (game.content.SceneIndex(name) < 0) {
        game.log.Error("scene load: unknown scene '" + name + "'");
        return false;
    }
    pending = name;
    // Left set, the async state would make ApplyPending apply its frame check to this plain load
    // too.
    pendingAsync.reset();
    return true;
}

bool Scenes::LoadScene(int index) {
    if (index < 0 || index >= Count()) {
        game.log.Error("scene load: no scene at position " + std::to_string(index) + " of " + std::to_string(Count()));
        return false;
    }
    return LoadScene(NameAt(index));
}

std::shared_ptr<AsyncOperation> Scenes::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    if (game.content.SceneIndex(name) < 0) {
        game.log.Error("scene load: unknown scene '" + name + "'");
        op->isDone = true;  // nothing will ever load; callers polling it stop
        return op;
    }
    pending = name;
    pendingAsync = op;
    asyncFrame = game.time.frameCount;
    return op;
}

bool Scenes::LoadNow(const std::string& name, std::string& error) {
    const SceneDesc* desc = game.content.Scene(name, error);
    if (!desc) {
        return false;
    }
    game.LoadSceneDesc(*desc);
    active = name;
    loads++;
    return true;
}

int Scenes::ActiveIndex() const { return game.content.SceneIndex(active); }

int Scenes::Count() const { return static_cast<int>(game.content.SceneNames().size()); }

std::string Scenes::NameAt(int index) const {
    return index >= 0 && index < Count() ? game.content.SceneNames()[index] : std::string();
}

void Scenes::ApplyPending() {
    if (pending.empty()) {
        return;
    }
    // An operation started in frame 10 shows 0.9 at the end of frame 10 and loads at the end of
    // frame 11.
    if (pendingAsync && game.time.frameCount <= asyncFrame) {
        pendingAsync->progress = 0.9f;
        return;
    }
    std::string name = pending;
    std::shared_ptr<AsyncOperation> op = pendingAsync;
    // Cleared before loading, so that a request made during the load is kept for the next call.
    pending.clear();
    pendingAsync.reset();
    std::string error;
    if (!LoadNow(name, error)) {
        game.log.Error("scene load: " + error);
    }
    if (op) {
        op->progress = 1;
        op->isDone = true;
    }
}
