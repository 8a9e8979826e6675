/*
 * Turns an entity's current state into ordered JSON, whose keys keep the order they are written
 * in. EntityStateJson writes the common values, adds keys for the optional parts the entity has,
 * then passes a JsonFieldWriter to the Fields method of each behaviour, which reports its fields
 * by name. Entity, template and material references come out as paths or names, which can be read
 * without knowing the ids.
 */
#include "platform/StateJson.h"

#include "platform/Game.h"

using ojson = nlohmann::ordered_json;

static ojson V(const Vec3& v) { return ojson::array({v.x, v.y, v.z}); }
static ojson C(const Color& c) { return ojson::array({c.r, c.g, c.b, c.a}); }

namespace {

// The last element of stack is the container being filled and the first is the result. A list
// named waves with two records, whose count is 3 and 5, pushes an array and then one object per
// record, and ends as waves: [{count: 3}, {count: 5}] in the enclosing object. Lists may nest,
// because names is a stack too. The visited values are read and not changed.
class JsonFieldWriter : public FieldVisitor {
public:
    JsonFieldWriter(Game& g) : game(g) { stack.push_back(ojson::object()); }

    void Field(const char* n, bool& v) override { Top()[n] = v; }
    void Field(const char* n, int& v) override { Top()[n] = v; }
    void Field(const char* n, float& v) override { Top()[n] = v; }
    void Field(const char* n, std::string& v) override { Top()[n] = v; }
    void Field(const char* n, Vec3& v) override { Top()[n] = V(v); }
    void Field(const char* n, Color& v) override { Top()[n] = C(v); }
    void Field(const char* n, EntityRef& v) override { Top()[n] = Ref(v); }
    void Field(const char* n, TemplateRef& v) override { Top()[n] = v.IsSet() ? ojson(v.name) : ojson(nullptr); }
    void Field(const char* n, MaterialRef& v) override {
        Material* m = game.GetMaterial(v);
        Top()[n] = m ? ojson(m->name) : ojson(nullptr);
    }
    void Field(const char* n, std::vector<int>& v) override { Top()[n] = v; }
    void Field(const char* n, std::vector<float>& v) override { Top()[n] = v; }
    void Field(const char* n, std::vector<std::string>& v) override { Top()[n] = v; }
    void Field(const char* n, std::vector<Color>& v) override {
        ojson a = ojson::array();
        for (const Color& c : v) a.push_back(C(c));
        Top()[n] = a;
    }
    void Field(const char* n, std::vector<EntityRef>& v) override {
        ojson a = ojson::array();
        for (const EntityRef& r : v) a.push_back(Ref(r));
        Top()[n] = a;
    }
    void Field(const char* n, std::vector<TemplateRef>& v) override {
        ojson a = ojson::array();
        for (const TemplateRef& r : v) a.push_back(r.name);
        Top()[n] = a;
    }
    // The size argument is left as it came. If no record follows, EndRecords writes an empty
    // array.
    bool BeginRecords(const char* n, size_t&) override {
        names.push_back(n);
        stack.push_back(ojson::array());
        return true;
    }
    void BeginRecord(size_t) override { stack.push_back(ojson::object()); }
    void EndRecord() override {
        // Moved out before the pop destroys the element; after the pop the back of the stack is
        // the enclosing array.
        ojson rec = std::move(stack.back());
        stack.pop_back();
        stack.back().push_back(std::move(rec));
    }
    void EndRecords() override {
        ojson list = std::move(stack.back());
        stack.pop_back();
        // With the array popped, Top is the object that holds the list, and names.back() is the
        // name from the matching BeginRecords.
        Top()[names.back()] = std::move(list);
        names.pop_back();
    }

    ojson Result() { return stack.front(); }

private:
    ojson& Top() { return stack.back(); }
    ojson Ref(const EntityRef& r) {
        // A reference the world cannot find becomes null, also inside a list, so the positions of
        // the other elements stay the same.
        Entity* e = game.world.Get(r);
        return e ? ojson(game.world.PathOf(*e)) : ojson(nullptr);
    }

    Game& game;
    std::vector<ojson> stack;
    std::vector<std::string> names;
};

}  // namespace

ojson EntityStateJson(Game& game, Entity& e) {
    ojson j;
    j["name"] = e.name;
    j["path"] = game.world.PathOf(e);
    j["tag"] = e.tag;
    j["active"] = e.ActiveInHierarchy();
    j["activeSelf"] = e.ActiveSelf();
    j["position"] = V(e.Position());
    j["rotation"] = V(e.EulerAngles());
    j["scale"] = V(e.localScale);
    // Keys for an optional part are left out when the part is absent, so a reader can tell an
    // entity with no collider from one whose collider is disabled.
    if (e.body) {
        j["velocity"] = V(e.Velocity());
        j["angularVelocity"] = V(e.AngularVelocity());
    }
    if (e.collider) j["colliderEnabled"] = e.collider->enabled;
    if (e.mesh) {
        Material* m = game.GetMaterial(MaterialRef{e.mesh->material});
        j["mesh"] = {{"mesh", e.mesh->mesh}, {"enabled", e.mesh->enabled}, {"material", m ? ojson(m->name) : ojson(nullptr)}};
        // Without a material the colour is written only for a tinted mesh, and DrawColor then gets
        // a null material.
        if (m || e.mesh->tinted) j["mesh"]["color"] = C(e.mesh->DrawColor(m));
    }
    if (e.animator) {
        ojson bools = ojson::object(), ints = ojson::object();
        for (auto& [k, v] : e.animator->bools) bools[k] = v;
        for (auto& [k, v] : e.animator->ints) ints[k] = v;
        j["animator"] = {{"enabled", e.animator->enabled}, {"state", e.animator->state}, {"bools", bools}, {"ints", ints}};
    }
    if (e.widget) {
        const Widget& w = *e.widget;
        j["widget"] = {{"text", w.text},
                       {"color", C(w.color)},
                       {"fillAmount", w.fillAmount},
                       {"interactable", w.interactable},
                       {"rect", ojson::array({w.rect.x, w.rect.y, w.rect.w, w.rect.h})}};
        if (w.kind == WidgetKind::ScrollView) j["widget"]["scrollPosition"] = w.scrollPosition;
    }
    ojson behaviours = ojson::array();
    for (const auto& b : e.Behaviours()) {
        // A new writer for each behaviour, so that fields of the same name in two behaviours do
        // not overwrite each other.
        JsonFieldWriter writer(game);
        b->Fields(writer);
        behaviours.push_back({{"type", b->TypeName()}, {"enabled", b->IsEnabled()}, {"fields", writer.Result()}});
    }
    j["behaviours"] = behaviours;
    return j;
}
