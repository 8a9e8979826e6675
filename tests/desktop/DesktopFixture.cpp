#include "DesktopFixture.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/desktop/DesktopWindow.h"

namespace {

struct Shared {
    std::unique_ptr<DesktopWindow> window;
    std::unique_ptr<Renderer> renderer;
    std::string why;
    bool tried = false;
};

Shared& TheShared() {
    static Shared s;
    return s;
}

// Drops the renderer before its context and the context before SDL.
class GlEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        Shared& s = TheShared();
        s.renderer.reset();
        s.window.reset();
        if (s.tried) SDL_Quit();
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GlEnvironment);

}  // namespace

Renderer* SharedRenderer(std::string& whyNot) {
    Shared& s = TheShared();
    if (!s.tried) {
        s.tried = true;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            s.why = SDL_GetError();
        } else {
            s.window = std::make_unique<DesktopWindow>();
            if (s.window->Open("zentrovale tests", true, s.why)) {
                s.renderer = std::make_unique<Renderer>();
                if (!s.renderer->Init(nullptr, s.why)) s.renderer.reset();
            }
        }
    }
    whyNot = s.why;
    return s.renderer.get();
}
