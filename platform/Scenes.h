#pragma once
// The scene list and scene loads. Every load replaces the whole scene (single mode) at the end
// of the frame that asked for it; resident entities stay. An asynchronous load finishes at the
// end of the frame after the one that started it.

#include <memory>
#include <string>
#include <vector>

class Game;

struct AsyncOperation {
    bool isDone = false;
    float progress = 0;
};

class Scenes {
public:
    explicit Scenes(Game& game);

    // False, with an error in the log, for a scene the list does not hold.
    bool LoadScene(const std::string& name);
    bool LoadScene(int index);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    // Loads at once (start of the game, tools and tests). False with the error on failure.
    bool LoadNow(const std::string& name, std::string& error);

    const std::string& ActiveName() const { return active; }
    int ActiveIndex() const;
    int Count() const;
    std::string NameAt(int index) const;
    bool HasPending() const { return !pending.empty(); }
    int LoadCount() const { return loads; }

    void ApplyPending();  // end of frame

private:
    Game& game;
    std::string active;
    std::string pending;
    std::shared_ptr<AsyncOperation> pendingAsync;
    long long asyncFrame = 0;
    int loads = 0;
};
