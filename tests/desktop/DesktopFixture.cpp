#include "DesktopFixture.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>

#include "platform/desktop/DesktopWindow.h"

namespace {

struct Shared {
    std::unique_ptr<DesktopWindow> window;
    std::unique_ptr<Renderer> renderer, withoutLayer;
    std::string why;
    bool tried = false;
};

Shared& TheShared() {
    static Shared s;
    return s;
}

// Keeps every library loaded now (the GL driver that SDL loaded among them) in memory until
// the process ends. The driver keeps allocations in its own globals; unloaded with the window, they
// would look leaked to the leak check that runs at exit, from a module it can no longer name.
void KeepLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// Drops the renderer before its context and the context before SDL.
class GlEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        Shared& s = TheShared();
        s.withoutLayer.reset();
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
                KeepLoadedLibraries();
            }
        }
    }
    whyNot = s.why;
    return s.renderer.get();
}

Renderer* SharedRendererWithoutLayer() {
    Shared& s = TheShared();
    if (!s.renderer) return nullptr;
    if (!s.withoutLayer) {
        auto r = std::make_unique<Renderer>();
        if (!r->Init(nullptr, s.why)) return nullptr;
        r->Scene().SetKeepLayer(false);
        s.withoutLayer = std::move(r);
    }
    return s.withoutLayer.get();
}
