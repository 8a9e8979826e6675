#include "platform/Content.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/Behaviour.h"
#include "platform/BehaviourTypes.h"
#include "platform/Entity.h"
#include "platform/World.h"

using json = nlohmann::json;

// Reads the keys of one JSON object and reports, at the end, any key nobody asked for.
class ObjectReader {
public:
    ObjectReader(const json& j, std::string where, std::string& error) : j(j), where(std::move(where)), error(error) {
        if (!j.is_object()) {
            Fail("expected an object");
        }
    }

    bool Ok() const { return error.empty(); }
    bool Has(const char* key) {
        seen.insert(key);
        return j.is_object() && j.contains(key);
    }
    const json& At(const char* key) { return j.at(key); }

    void Bool(const char* key, bool& out) {
        if (Has(key)) {
            if (!At(key).is_boolean()) return Fail(key, "expected true or false");
            out = At(key).get<bool>();
        }
    }
    void Float(const char* key, float& out) {
        if (Has(key)) {
            if (!At(key).is_number()) return Fail(key, "expected a number");
            out = At(key).get<float>();
        }
    }
    void Int(const char* key, int& out) {
        if (Has(key)) {
            if (!At(key).is_number_integer()) return Fail(key, "expected a whole number");
            out = At(key).get<int>();
        }
    }
    void Text(const char* key, std::string& out) {
        if (Has(key)) {
            if (!At(key).is_string()) return Fail(key, "expected a text");
            out = At(key).get<std::string>();
        }
    }
    void Vector(const char* key, Vec3& out) {
        if (Has(key) && !ReadVec3(At(key), out)) Fail(key, "expected [x, y, z]");
    }
    void Vector2(const char* key, Vec2& out) {
        if (!Has(key)) return;
        const json& v = At(key);
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return Fail(key, "expected [x, y]");
        out = {v[0].get<float>(), v[1].get<float>()};
    }
    void Colour(const char* key, Color& out) {
        if (Has(key) && !ReadColor(At(key), out)) Fail(key, "expected [r, g, b] or [r, g, b, a]");
    }

    void Finish() {
        if (!error.empty() || !j.is_object()) return;
        for (auto& [k, v] : j.items()) {
            if (!seen.count(k)) {
                Fail(k.c_str(), "unknown field");
                return;
            }
        }
    }

    void Fail(const char* key, const std::string& message) {
        if (error.empty()) error = where + ": field '" + key + "': " + message;
    }
    void Fail(const std::string& message) {
        if (error.empty()) error = where + ": " + message;
    }

    static bool ReadVec3(const json& v, Vec3& out) {
        if (!v.is_array() || v.size() != 3) return false;
        for (int i = 0; i < 3; i++) {
            if (!v[i].is_number()) return false;
        }
        out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
        return true;
    }
    static bool ReadColor(const json& v, Color& out) {
        if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
        for (size_t i = 0; i < v.size(); i++) {
            if (!v[i].is_number()) return false;
        }
        out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
        return true;
    }

private:
    const json& j;
    std::string where;
    std::string& error;
    std::set<std::string> seen;
};

static bool ReadFile(const std::string& path, json& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    out = json::parse(in, nullptr, false, true);
    if (out.is_discarded()) {
        error = path + ": not valid JSON";
        return false;
    }
    return true;
}

// Overrides merge into a copy of the template: objects key by key, "behaviours" by type and
// "children" by name; anything else is replaced.
static void MergeInto(json& base, const json& over) {
    for (auto& [key, value] : over.items()) {
        if ((key == "behaviours" || key == "children") && value.is_array() && base.contains(key) &&
            base[key].is_array()) {
            const char* id = key == "behaviours" ? "type" : "name";
            for (const json& item : value) {
                auto match = std::find_if(base[key].begin(), base[key].end(), [&](const json& b) {
                    return item.is_object() && b.is_object() && item.contains(id) && b.contains(id) && b[id] == item[id];
                });
                if (match != base[key].end()) {
                    MergeInto(*match, item);
                } else {
                    base[key].push_back(item);
                }
            }
        } else if (value.is_object() && base.contains(key) && base[key].is_object()) {
            MergeInto(base[key], value);
        } else {
            base[key] = value;
        }
    }
}

Content::Content(const BehaviourTypes& t) : types(t) {}
Content::~Content() = default;

bool Content::LoadAll(const std::string& contentDir, std::string& error) {
    dir = contentDir;
    return LoadMaterials(error) && LoadTemplates(error) && LoadSceneList(error);
}

bool Content::LoadMaterials(std::string& error) {
    std::string path = dir + "/materials.json";
    json j;
    if (!ReadFile(path, j, error)) return false;
    if (!j.is_object() || !j.contains("materials") || !j["materials"].is_object()) {
        error = path + ": expected { \"materials\": { name: { \"color\": [r, g, b, a] } } }";
        return false;
    }
    materials.clear();
    materialIndex.clear();
    for (auto& [name, m] : j["materials"].items()) {
        Material mat;
        mat.name = name;
        ObjectReader r(m, path + ": material '" + name + "'", error);
        r.Colour("color", mat.color);
        r.Finish();
        if (!r.Ok()) return false;
        materialIndex[name] = static_cast<int>(materials.size());
        materials.push_back(mat);
    }
    return true;
}

bool Content::LoadTemplates(std::string& error) {
    templateJson.clear();
    templates.clear();
    std::map<std::string, std::string> fileOf;
    std::string tdir = dir + "/templates";
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(tdir, ec)) {
        if (f.path().extension() == ".json") files.push_back(f.path().string());
    }
    std::sort(files.begin(), files.end());
    for (const std::string& path : files) {
        json j;
        if (!ReadFile(path, j, error)) return false;
        if (!j.is_object() || !j.contains("templates") || !j["templates"].is_object()) {
            error = path + ": expected { \"templates\": { name: entity } }";
            return false;
        }
        for (auto& [name, t] : j["templates"].items()) {
            if (templateJson.count(name)) {
                error = path + ": template '" + name + "' is also defined in " + fileOf[name];
                return false;
            }
            templateJson[name] = t;
            fileOf[name] = path;
        }
    }
    // Templates may name each other, so all names are known before any is parsed.
    for (auto& [name, t] : templateJson) {
        templates[name] = std::make_unique<EntityDesc>();
    }
    for (auto& [name, t] : templateJson) {
        if (!ParseEntity(t, fileOf[name] + ": template '" + name + "'", *templates[name], error)) return false;
        if (templates[name]->name.empty()) templates[name]->name = name;
    }
    return true;
}

bool Content::LoadSceneList(std::string& error) {
    std::string path = dir + "/scenes.json";
    json j;
    if (!ReadFile(path, j, error)) return false;
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array() || j["scenes"].empty()) {
        error = path + ": expected { \"scenes\": [ { \"name\": ..., \"file\": ... }, ... ] }";
        return false;
    }
    sceneNames.clear();
    sceneFiles.clear();
    scenes.clear();
    for (size_t i = 0; i < j["scenes"].size(); i++) {
        const json& s = j["scenes"][i];
        std::string name, file;
        ObjectReader r(s, path + ": scene " + std::to_string(i), error);
        r.Text("name", name);
        r.Text("file", file);
        r.Finish();
        if (!r.Ok()) return false;
        if (name.empty() || file.empty() || file.find("..") != std::string::npos || file[0] == '/') {
            error = path + ": scene " + std::to_string(i) + ": needs a name and a file inside the content folder";
            return false;
        }
        if (sceneFiles.count(name)) {
            error = path + ": scene '" + name + "' is listed twice";
            return false;
        }
        sceneNames.push_back(name);
        sceneFiles[name] = file;
    }
    return true;
}

int Content::SceneIndex(const std::string& name) const {
    auto it = std::find(sceneNames.begin(), sceneNames.end(), name);
    return it == sceneNames.end() ? -1 : static_cast<int>(it - sceneNames.begin());
}

const SceneDesc* Content::Scene(const std::string& name, std::string& error) {
    auto cached = scenes.find(name);
    if (cached != scenes.end()) return cached->second.get();
    auto file = sceneFiles.find(name);
    if (file == sceneFiles.end()) {
        error = "unknown scene '" + name + "'";
        return nullptr;
    }
    std::string path = dir + "/" + file->second;
    json j;
    if (!ReadFile(path, j, error)) return nullptr;
    auto scene = std::make_unique<SceneDesc>();
    if (!ParseScene(j, path, *scene, error)) return nullptr;
    if (scene->name != name) {
        error = path + ": names the scene '" + scene->name + "' but the scene list calls it '" + name + "'";
        return nullptr;
    }
    const SceneDesc* out = scene.get();
    scenes[name] = std::move(scene);
    return out;
}

bool Content::ValidateAllScenes(std::string& error) {
    for (const std::string& name : sceneNames) {
        if (!Scene(name, error)) return false;
    }
    return true;
}

const EntityDesc* Content::Template(const std::string& name) const {
    auto it = templates.find(name);
    return it == templates.end() ? nullptr : it->second.get();
}

int Content::MaterialIndex(const std::string& name) const {
    auto it = materialIndex.find(name);
    return it == materialIndex.end() ? -1 : it->second;
}

bool Content::ParseScene(const json& j, const std::string& file, SceneDesc& out, std::string& error) {
    ObjectReader r(j, file, error);
    r.Text("scene", out.name);
    out.file = file;
    r.Vector("gravity", out.gravity);
    if (r.Has("meta")) {
        if (r.At("meta").is_object()) out.meta = r.At("meta");
        else r.Fail("meta", "expected an object");
    }
    if (r.Has("render")) {
        ObjectReader rr(r.At("render"), file + ": render", error);
        rr.Bool("fog", out.render.fog);
        rr.Float("fogStart", out.render.fogStart);
        rr.Float("fogEnd", out.render.fogEnd);
        rr.Colour("fogColor", out.render.fogColor);
        rr.Colour("ambient", out.render.ambient);
        rr.Finish();
    }
    if (r.Has("entities")) {
        const json& list = r.At("entities");
        if (!list.is_array()) {
            r.Fail("entities", "expected a list of entities");
        } else {
            for (const json& e : list) {
                if (!error.empty()) break;
                EntityDesc d;
                std::string label = e.is_object() && e.contains("name") && e["name"].is_string()
                                        ? e["name"].get<std::string>()
                                        : std::to_string(out.entities.size());
                if (ParseEntity(e, file + ": entity '" + label + "'", d, error)) out.entities.push_back(std::move(d));
            }
        }
    }
    r.Finish();
    if (error.empty() && out.name.empty()) error = file + ": needs \"scene\": its name";
    return error.empty();
}

static bool ParseBinding(ObjectReader& r, const char* key, Binding& out, const std::string& where, std::string& error) {
    if (!r.Has(key)) return true;
    ObjectReader b(r.At(key), where + ": " + key, error);
    b.Text("target", out.targetPath);
    b.Text("method", out.method);
    if (b.Has("arg")) {
        out.hasArg = true;
        b.Int("arg", out.arg);
    }
    b.Finish();
    if (error.empty() && out.method.empty()) error = where + ": " + key + ": needs a method";
    return error.empty();
}

static bool ParseWidget(const json& j, const std::string& where, Widget& w, std::string& error) {
    static const std::map<std::string, WidgetKind> kinds = {
        {"canvas", WidgetKind::Canvas}, {"panel", WidgetKind::Panel},   {"text", WidgetKind::Text},
        {"image", WidgetKind::Image},   {"button", WidgetKind::Button}, {"input", WidgetKind::InputField},
        {"scroll", WidgetKind::ScrollView}, {"touch", WidgetKind::TouchArea}};
    std::string here = where + ": widget";
    ObjectReader r(j, here, error);
    std::string kind = "panel";
    r.Text("kind", kind);
    auto k = kinds.find(kind);
    if (k == kinds.end()) {
        r.Fail("kind", "unknown widget kind '" + kind + "'");
        return false;
    }
    w.kind = k->second;
    if (w.kind == WidgetKind::Text) w.raycastTarget = false;
    if (r.Has("rect")) {
        const json& v = r.At("rect");
        if (!v.is_array() || v.size() != 4 || !std::all_of(v.begin(), v.end(), [](const json& n) { return n.is_number(); })) {
            r.Fail("rect", "expected [x, y, width, height]");
        } else {
            w.anchorMin = w.anchorMax = {0, 0};
            w.offsetMin = {v[0].get<float>(), v[1].get<float>()};
            w.offsetMax = {v[0].get<float>() + v[2].get<float>(), v[1].get<float>() + v[3].get<float>()};
        }
    }
    if (r.Has("stretch") && r.At("stretch").is_boolean() && r.At("stretch").get<bool>()) {
        w.anchorMin = {0, 0};
        w.anchorMax = {1, 1};
    }
    r.Vector2("anchorMin", w.anchorMin);
    r.Vector2("anchorMax", w.anchorMax);
    r.Vector2("offsetMin", w.offsetMin);
    r.Vector2("offsetMax", w.offsetMax);
    r.Colour("color", w.color);
    r.Text("sprite", w.sprite);
    r.Float("fillAmount", w.fillAmount);
    r.Bool("fillRadial", w.fillRadial);
    r.Bool("raycastTarget", w.raycastTarget);
    r.Text("text", w.text);
    r.Float("fontSize", w.fontSize);
    std::string align;
    r.Text("align", align);
    if (align == "left") w.align = TextAlign::Left;
    else if (align == "right") w.align = TextAlign::Right;
    else if (!align.empty() && align != "center") r.Fail("align", "expected left, center or right");
    r.Bool("rightToLeft", w.rightToLeft);
    r.Bool("interactable", w.interactable);
    ParseBinding(r, "onClick", w.onClick, here, error);
    ParseBinding(r, "onDown", w.onDown, here, error);
    ParseBinding(r, "onUp", w.onUp, here, error);
    ParseBinding(r, "onValueChanged", w.onValueChanged, here, error);
    r.Float("scrollPosition", w.scrollPosition);
    r.Float("contentHeight", w.contentHeight);
    r.Int("sortOrder", w.sortOrder);
    r.Finish();
    return error.empty();
}

static bool ParseBody(ObjectReader& parent, const json& j, const std::string& where, BodyDesc& b, std::string& error) {
    ObjectReader r(j, where + ": body", error);
    std::string kind = "dynamic";
    r.Text("kind", kind);
    if (kind == "dynamic") b.kind = BodyKind::Dynamic;
    else if (kind == "kinematic") b.kind = BodyKind::Kinematic;
    else if (kind == "static") b.kind = BodyKind::Static;
    else r.Fail("kind", "expected dynamic, kinematic or static");
    r.Float("mass", b.mass);
    r.Float("drag", b.drag);
    r.Float("angularDrag", b.angularDrag);
    r.Float("bounciness", b.bounciness);
    r.Float("friction", b.friction);
    r.Bool("useGravity", b.useGravity);
    r.Bool("continuous", b.continuous);
    r.Finish();
    if (error.empty() && b.kind == BodyKind::Dynamic && !(b.mass > 0)) r.Fail("mass", "a dynamic body needs a mass above 0");
    return error.empty();
}

static bool ParseCollider(const json& j, const std::string& where, ColliderDesc& c, std::string& error) {
    ObjectReader r(j, where + ": collider", error);
    std::string shape = "box";
    r.Text("shape", shape);
    if (shape == "box") c.shape = ShapeKind::Box;
    else if (shape == "sphere") c.shape = ShapeKind::Sphere;
    else if (shape == "capsule") c.shape = ShapeKind::Capsule;
    else r.Fail("shape", "expected box, sphere or capsule");
    r.Vector("center", c.center);
    r.Vector("size", c.size);
    r.Float("radius", c.radius);
    r.Float("height", c.height);
    r.Bool("isTrigger", c.isTrigger);
    r.Bool("enabled", c.enabled);
    r.Finish();
    return error.empty();
}

bool Content::ParseEntity(const json& src, const std::string& where, EntityDesc& out, std::string& error) {
    if (!src.is_object()) {
        error = where + ": expected an object";
        return false;
    }
    json j = src;
    if (j.contains("template")) {
        if (!j["template"].is_string()) {
            error = where + ": field 'template': expected a template name";
            return false;
        }
        std::string t = j["template"].get<std::string>();
        auto base = templateJson.find(t);
        if (base == templateJson.end()) {
            error = where + ": field 'template': no template '" + t + "'";
            return false;
        }
        json merged = base->second;
        if (merged.contains("template")) {
            error = where + ": template '" + t + "' is itself a copy of a template, which is not supported";
            return false;
        }
        j.erase("template");
        MergeInto(merged, j);
        if (!merged.contains("name")) merged["name"] = t;
        j = std::move(merged);
        out.templateName = t;
    }

    ObjectReader r(j, where, error);
    r.Text("name", out.name);
    r.Text("tag", out.tag);
    r.Bool("active", out.active);
    r.Bool("resident", out.resident);
    r.Vector("position", out.position);
    r.Vector("rotation", out.rotation);
    r.Vector("scale", out.scale);
    if (r.Has("body")) {
        BodyDesc b;
        if (ParseBody(r, r.At("body"), where, b, error)) out.body = b;
    }
    if (r.Has("collider")) {
        ColliderDesc c;
        if (ParseCollider(r.At("collider"), where, c, error)) out.collider = c;
    }
    if (r.Has("animator")) {
        Animator a;
        ObjectReader ar(r.At("animator"), where + ": animator", error);
        ar.Text("controller", a.controller);
        ar.Bool("enabled", a.enabled);
        ar.Text("state", a.state);
        ar.Finish();
        out.animator = a;
    }
    if (r.Has("mesh")) {
        MeshRenderer m;
        ObjectReader mr(r.At("mesh"), where + ": mesh", error);
        mr.Text("mesh", m.mesh);
        std::string mat;
        mr.Text("material", mat);
        mr.Bool("enabled", m.enabled);
        mr.Finish();
        if (!mat.empty()) {
            m.material = MaterialIndex(mat);
            if (m.material < 0) mr.Fail("material", "no material '" + mat + "'");
        }
        out.mesh = m;
    }
    if (r.Has("camera")) {
        Camera c;
        ObjectReader cr(r.At("camera"), where + ": camera", error);
        cr.Float("fov", c.fieldOfView);
        cr.Float("near", c.nearClip);
        cr.Float("far", c.farClip);
        cr.Int("depth", c.depth);
        cr.Finish();
        out.camera = c;
    }
    if (r.Has("widget")) {
        Widget w;
        if (ParseWidget(r.At("widget"), where, w, error)) out.widget = w;
    }
    if (out.body && !out.collider && error.empty()) {
        r.Fail("body", "a body needs a collider");
    }
    if (r.Has("behaviours")) {
        const json& list = r.At("behaviours");
        if (!list.is_array()) r.Fail("behaviours", "expected a list");
        for (size_t i = 0; error.empty() && list.is_array() && i < list.size(); i++) {
            BehaviourDesc bd;
            ObjectReader br(list[i], where + ": behaviour " + std::to_string(i), error);
            br.Text("type", bd.type);
            if (br.Has("fields")) bd.fields = br.At("fields");
            br.Finish();
            if (!error.empty()) break;
            std::unique_ptr<Behaviour> probe = types.Make(bd.type);
            if (!probe) {
                error = where + ": no behaviour type '" + bd.type + "'";
                break;
            }
            if (!ApplyFields(*probe, bd.fields, *this, nullptr, nullptr, where + ": " + bd.type, error)) break;
            out.behaviours.push_back(std::move(bd));
        }
    }
    if (r.Has("children")) {
        const json& list = r.At("children");
        if (!list.is_array()) r.Fail("children", "expected a list");
        for (size_t i = 0; error.empty() && list.is_array() && i < list.size(); i++) {
            EntityDesc child;
            std::string label = list[i].is_object() && list[i].contains("name") && list[i]["name"].is_string()
                                    ? list[i]["name"].get<std::string>()
                                    : std::to_string(i);
            if (ParseEntity(list[i], where + "/" + label, child, error)) out.children.push_back(std::move(child));
        }
    }
    r.Finish();
    return error.empty();
}

// --- Authored fields ---------------------------------------------------------------------

namespace {

class JsonFieldReader : public FieldVisitor {
public:
    JsonFieldReader(const json& fields, const Content& content, World* world, Entity* root, std::string where,
                    std::string& error)
        : content(content), world(world), root(root), where(std::move(where)), error(error) {
        stack.push_back({&fields, {}, {}});
        if (!fields.is_object()) Fail("", "fields must be an object");
    }

    void Field(const char* name, bool& v) override {
        if (const json* j = Take(name)) {
            if (j->is_boolean()) v = j->get<bool>();
            else Fail(name, "expected true or false");
        }
    }
    void Field(const char* name, int& v) override {
        if (const json* j = Take(name)) {
            if (j->is_number_integer()) v = j->get<int>();
            else Fail(name, "expected a whole number");
        }
    }
    void Field(const char* name, float& v) override {
        if (const json* j = Take(name)) {
            if (j->is_number()) v = j->get<float>();
            else Fail(name, "expected a number");
        }
    }
    void Field(const char* name, std::string& v) override {
        if (const json* j = Take(name)) {
            if (j->is_string()) v = j->get<std::string>();
            else Fail(name, "expected a text");
        }
    }
    void Field(const char* name, Vec3& v) override {
        if (const json* j = Take(name)) {
            if (!ObjectReader::ReadVec3(*j, v)) Fail(name, "expected [x, y, z]");
        }
    }
    void Field(const char* name, Color& v) override {
        if (const json* j = Take(name)) {
            if (!ObjectReader::ReadColor(*j, v)) Fail(name, "expected [r, g, b] or [r, g, b, a]");
        }
    }
    void Field(const char* name, EntityRef& v) override {
        if (const json* j = Take(name)) ReadRef(name, *j, v);
    }
    void Field(const char* name, TemplateRef& v) override {
        if (const json* j = Take(name)) ReadTemplate(name, *j, v);
    }
    void Field(const char* name, MaterialRef& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_string()) return Fail(name, "expected a material name");
            v.index = content.MaterialIndex(j->get<std::string>());
            if (v.index < 0) Fail(name, "no material '" + j->get<std::string>() + "'");
        }
    }
    void Field(const char* name, std::vector<int>& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_array()) return Fail(name, "expected a list of whole numbers");
            v.clear();
            for (const json& n : *j) {
                if (!n.is_number_integer()) return Fail(name, "expected a list of whole numbers");
                v.push_back(n.get<int>());
            }
        }
    }
    void Field(const char* name, std::vector<float>& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_array()) return Fail(name, "expected a list of numbers");
            v.clear();
            for (const json& n : *j) {
                if (!n.is_number()) return Fail(name, "expected a list of numbers");
                v.push_back(n.get<float>());
            }
        }
    }
    void Field(const char* name, std::vector<Color>& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_array()) return Fail(name, "expected a list of colours");
            v.clear();
            for (const json& n : *j) {
                Color c;
                if (!ObjectReader::ReadColor(n, c)) return Fail(name, "expected a list of colours");
                v.push_back(c);
            }
        }
    }
    void Field(const char* name, std::vector<EntityRef>& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_array()) return Fail(name, "expected a list of entity paths");
            v.assign(j->size(), EntityRef{});
            for (size_t i = 0; i < j->size(); i++) ReadRef(name, (*j)[i], v[i]);
        }
    }
    void Field(const char* name, std::vector<TemplateRef>& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_array()) return Fail(name, "expected a list of template names");
            v.assign(j->size(), TemplateRef{});
            for (size_t i = 0; i < j->size(); i++) ReadTemplate(name, (*j)[i], v[i]);
        }
    }

    bool BeginRecords(const char* name, size_t& count) override {
        const json* j = Take(name);
        if (!j) return false;
        if (!j->is_array()) {
            Fail(name, "expected a list of records");
            return false;
        }
        count = j->size();
        records.push_back({j, name, {}});
        return true;
    }
    void BeginRecord(size_t index) override {
        const Frame& list = records.back();
        const json* item = &(*list.node)[index];
        stack.push_back({item, list.name + "[" + std::to_string(index) + "]", {}});
        if (!item->is_object()) Fail("", "expected a record object");
    }
    void EndRecord() override {
        CheckUnknown();
        stack.pop_back();
    }
    void EndRecords() override { records.pop_back(); }

    void CheckUnknown() {
        Frame& f = stack.back();
        if (!f.node->is_object() || !error.empty()) return;
        for (auto& [k, v] : f.node->items()) {
            if (!f.seen.count(k)) return Fail(k.c_str(), "unknown field");
        }
    }

private:
    struct Frame {
        const json* node;
        std::string name;
        std::set<std::string> seen;
    };

    const json* Take(const char* name) {
        Frame& f = stack.back();
        f.seen.insert(name);
        if (!f.node->is_object() || !f.node->contains(name)) return nullptr;
        return &(*f.node)[name];
    }

    void ReadRef(const char* name, const json& j, EntityRef& v) {
        if (j.is_null()) {
            v = {};
            return;
        }
        if (!j.is_string()) return Fail(name, "expected an entity path");
        if (!world) return;  // checked when the entity is made
        Entity* e = Resolve(j.get<std::string>());
        if (!e) return Fail(name, "no entity '" + j.get<std::string>() + "'");
        v.id = e->Id();
    }

    Entity* Resolve(const std::string& path) {
        if (root && path == ".") return root;
        return ResolveEntityPath(*world, root, path);
    }

    void ReadTemplate(const char* name, const json& j, TemplateRef& v) {
        if (j.is_null()) {
            v = {};
            return;
        }
        if (!j.is_string()) return Fail(name, "expected a template name");
        v.name = j.get<std::string>();
        v.desc = content.Template(v.name);
        if (!v.desc) Fail(name, "no template '" + v.name + "'");
    }

    void Fail(const char* field, const std::string& message) {
        if (!error.empty()) return;
        std::string prefix;
        for (const Frame& f : stack) {
            if (!f.name.empty()) prefix += f.name + ".";
        }
        error = where + (field[0] ? ": field '" + prefix + field + "'" : std::string()) + ": " + message;
    }

    const Content& content;
    World* world;
    Entity* root;
    std::string where;
    std::string& error;
    std::vector<Frame> stack;
    std::vector<Frame> records;
};

}  // namespace

Entity* ResolveEntityPath(World& world, Entity* from, const std::string& path) {
    for (Entity* at = from; at; at = at->Parent()) {
        if (Entity* e = at->FindBelow(path)) return e;
    }
    return world.FindPath(path);
}

bool ApplyFields(Behaviour& b, const json& fields, const Content& content, World* world, Entity* instanceRoot,
                 const std::string& where, std::string& error) {
    JsonFieldReader reader(fields, content, world, instanceRoot, where, error);
    b.Fields(reader);
    reader.CheckUnknown();
    return error.empty();
}
