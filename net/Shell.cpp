#include "net/Shell.h"

#include <cstring>

#include "menu/MainMenuHandler.h"
#include "platform/Game.h"
#include "ui/UiHandler.h"

namespace {

// Finds one EntityRef field by name.
class RefFinder : public FieldVisitor {
public:
    explicit RefFinder(const char* name) : name(name) {}
    const char* name;
    EntityRef found;
    bool hit = false;

    void Field(const char* n, EntityRef& v) override {
        if (!hit && std::strcmp(n, name) == 0) {
            found = v;
            hit = true;
        }
    }
    void Field(const char*, bool&) override {}
    void Field(const char*, int&) override {}
    void Field(const char*, float&) override {}
    void Field(const char*, std::string&) override {}
    void Field(const char*, Vec3&) override {}
    void Field(const char*, Color&) override {}
    void Field(const char*, TemplateRef&) override {}
    void Field(const char*, MaterialRef&) override {}
    void Field(const char*, std::vector<float>&) override {}
    void Field(const char*, std::vector<Color>&) override {}
    void Field(const char*, std::vector<EntityRef>&) override {}
    void Field(const char*, std::vector<TemplateRef>&) override {}
    bool BeginRecords(const char*, size_t&) override { return false; }
    void BeginRecord(size_t) override {}
    void EndRecord() override {}
    void EndRecords() override {}
};

}  // namespace

namespace shell {

Entity* Ref(Game& game, const char* field) {
    if (!UiHandler::instace) return nullptr;
    RefFinder f(field);
    UiHandler::instace->Fields(f);
    return f.hit ? game.world.Get(f.found) : nullptr;
}

bool Call(const char* method) { return UiHandler::instace && UiHandler::instace->CallMethod(method); }

bool CallInt(const char* method, int arg) {
    return UiHandler::instace && UiHandler::instace->CallMethodInt(method, arg);
}

bool CallMenu(const char* method) { return MainMenuHandler::instace && MainMenuHandler::instace->CallMethod(method); }

void Waiting(Game& game, bool on) {
    if (Entity* cover = Ref(game, "UI_Loading")) cover->SetActive(on);
}

}  // namespace shell
