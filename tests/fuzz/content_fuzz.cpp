// libFuzzer target: the content loader. The first byte of an input says which file it is,
// the rest is that file's text; the other files are a small fixed set beside it:
//   '0' a scene file (the scene list names it "Fuzz"),  '1' a template file next to the
//   shipped templates,  '2' materials.json,  '3' scenes.json over the shipped scene files.
// Every input must load or be refused with an error; nothing may crash, hang or leak.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/BehaviourTypes.h"
#include "platform/Content.h"
#include "startup/GameBehaviours.h"

#ifndef ZV_CONTENT_DIR
#define ZV_CONTENT_DIR "content"
#endif

namespace fs = std::filesystem;

static fs::path dir;

static void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::trunc | std::ios::binary) << text; }

// A copy of the shipped content in a private folder, with a one-scene list.
static void Prepare() {
    dir = fs::temp_directory_path() / ("zv-fuzz-content-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(ZV_CONTENT_DIR, dir, fs::copy_options::recursive);
    Write(dir / "scenes.json", R"({ "scenes": [ { "name": "Fuzz", "file": "scenes/Fuzz.json" } ] })");
    Write(dir / "scenes" / "Fuzz.json", R"({ "scene": "Fuzz", "entities": [] })");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static BehaviourTypes* types = [] {
        Prepare();
        auto* t = new BehaviourTypes;  // what a Game registers, then the game's own
        RegisterPlatformBehaviours(*t);
        RegisterGameBehaviours(*t);
        return t;
    }();
    if (size < 1) return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    fs::path file;
    switch (data[0]) {
        case '0': file = dir / "scenes" / "Fuzz.json"; break;
        case '1': file = dir / "templates" / "zz-fuzz.json"; break;
        case '2': file = dir / "materials.json"; break;
        case '3': file = dir / "scenes.json"; break;
        default: return 0;
    }
    std::string before;
    {
        std::ifstream in(file, std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), {});
    }
    Write(file, text);

    std::string error;
    if (data[0] == '0') {
        // A scene alone: the shipped templates and materials stay loaded between inputs.
        static Content* loaded = [] {
            auto* c = new Content(*types);
            std::string why;
            if (!c->LoadAll(dir.string(), why)) {
                std::fprintf(stderr, "the shipped content does not load: %s\n", why.c_str());
                __builtin_trap();
            }
            c->SetEntityLimit(20000);
            return c;
        }();
        loaded->ForgetScenes();
        loaded->ValidateAllScenes(error);
    } else {
        Content content(*types);
        content.SetEntityLimit(20000);  // keeps each run short; the limit itself is what is tested
        if (content.LoadAll(dir.string(), error)) content.ValidateAllScenes(error);
    }

    if (data[0] == '1') fs::remove(file);
    else Write(file, before);
    return 0;
}
