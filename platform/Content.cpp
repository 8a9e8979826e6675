/*
 * Turns a content folder of JSON files into checked descriptions and refuses bad input with one
 * error text that names the place. LoadAll reads the sources, takes the tables from a process-wide
 * cache when the bytes are the same, and otherwise parses materials before templates, because
 * entities store material indices. Scene then parses one scene on demand, merges template copies,
 * and checks its entity references against itself and the residents of scenes taken before it. The
 * parsers share one error string: empty means success so far, so it must be empty on entry, and
 * the first message is kept.
 */
#include "platform/Content.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/Behaviour.h"
#include "platform/BehaviourTypes.h"
#include "platform/Entity.h"
#include "platform/Files.h"
#include "platform/World.h"

using json = nlohmann::json;

static void WorkOutSceneTargets(SceneDesc& scene);

// Nesting of a file's JSON, and of entities below entities (through templates too). The
// shipped content stays far below both; anything deeper is refused before a recursive walk
// can run out of stack.
static const int kMaxJsonDepth = 64;
static const int kMaxEntityDepth = 32;

// Authored numbers must fit the field they are read into.
static bool ToFloat(const json& v, float& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    // Checked as a double before narrowing, because converting a value beyond float's range is
    // undefined. 1e39 is finite as a double but above FLT_MAX (about 3.4e38), so it is refused. On
    // failure out keeps its old value.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    out = static_cast<float>(d);
    return true;
}
static bool ToInt(const json& v, int& out) {
    // nlohmann reports unsigned values as integers too, so they are tested first. Read as int64_t,
    // 18446744073709551615 would turn into -1 and pass the signed range test below.
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)) return false;
    } else if (v.is_number_integer()) {
        int64_t n = v.get<int64_t>();
        if (n < INT_MIN || n > INT_MAX) return false;
    } else {
        return false;
    }
    // Both branches have bounded the value to the range of int, so neither conversion here can
    // change it.
    out = static_cast<int>(v.get<int64_t>());
    return true;
}

// Reads the keys of one JSON object and reports, at the end, any key nobody asked for.
// Whether a key of the file was asked for. The lists are short and asked once per key in the
// file, so a plain scan beats building a set of strings for every object read.
static bool KeyAskedFor(const std::vector<const char*>& seen, const std::string& key) {
    for (const char* s : seen) {
        // The first characters are compared to dismiss other keys cheaply. An empty key is fine,
        // since key[0] of an empty std::string is its terminator.
        if (s[0] == key[0] && key == s) return true;
    }
    return false;
}

// Typed access to one JSON object. A getter leaves its output alone when the key is absent or its
// value is refused, so the caller's defaults stand. It also records the key, which lets Finish
// report the leftovers. Ask for each allowed key first and call Finish last. The JSON and the
// error string are held by reference and must outlive the reader.
class ObjectReader {
public:
    ObjectReader(const json& j, std::string where, std::string& error) : j(j), where(std::move(where)), error(error) {
        seen.reserve(32);
        if (!j.is_object()) {
            // This does not stop the caller. Has answers false for a non-object, so the getters
            // that follow do nothing and this message stands.
            Fail("expected an object");
        }
    }

    // Looks at the shared string, so a failure in a nested reader that uses the same error makes
    // this false as well.
    bool Ok() const { return error.empty(); }
    // Has is nearly always followed by At of the same key: the lookup found is kept for it.
    bool Has(const char* key) {
        // Recorded whether or not the key is present. Just the pointer is kept, so key must
        // outlive the reader, as a string literal does.
        seen.push_back(key);
        found = nullptr;
        foundKey = key;
        if (!j.is_object()) return false;
        auto it = j.find(key);
        if (it != j.end()) found = &*it;
        return found != nullptr;
    }
    const json& At(const char* key) {
        // Compared by content, because equal literals may have different addresses. For another
        // key the lookup is repeated, and nlohmann's at throws if the key is missing, so ask Has
        // first.
        if (found && std::strcmp(key, foundKey) == 0) return *found;
        return j.at(key);
    }

    void Bool(const char* key, bool& out) {
        if (Has(key)) {
            if (!At(key).is_boolean()) return Fail(key, "expected true or false");
            out = At(key).get<bool>();
        }
    }
    void Float(const char* key, float& out) {
        if (Has(key)) {
            if (!At(key).is_number()) return Fail(key, "expected a number");
            if (!ToFloat(At(key), out)) return Fail(key, "number out of range");
        }
    }
    void Int(const char* key, int& out) {
        if (Has(key)) {
            if (!At(key).is_number_integer()) return Fail(key, "expected a whole number");
            if (!ToInt(At(key), out)) return Fail(key, "whole number out of range");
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
        // Read into a local pair, so that [1, "x"] leaves out wholly unchanged instead of half
        // written.
        Vec2 read;
        if (!v.is_array() || v.size() != 2 || !ToFloat(v[0], read.x) || !ToFloat(v[1], read.y)) {
            return Fail(key, "expected [x, y] of finite numbers");
        }
        out = read;
    }
    void Colour(const char* key, Color& out) {
        if (Has(key) && !ReadColor(At(key), out)) Fail(key, "expected [r, g, b] or [r, g, b, a]");
    }

    // Call it after the last getter, since a key asked for later would be reported as unknown. It
    // stops at the first leftover key.
    void Finish() {
        if (!error.empty() || !j.is_object()) return;
        for (auto& [k, v] : j.items()) {
            if (!KeyAskedFor(seen, k)) {
                Fail(k.c_str(), "unknown field");
                return;
            }
        }
    }

    void Fail(const char* key, const std::string& message) {
        // The first message wins, because a later failure may just follow from the first.
        if (error.empty()) error = where + ": field '" + key + "': " + message;
    }
    void Fail(const std::string& message) {
        if (error.empty()) error = where + ": " + message;
    }

    static bool ReadVec3(const json& v, Vec3& out) {
        Vec3 read;
        if (!v.is_array() || v.size() != 3 || !ToFloat(v[0], read.x) || !ToFloat(v[1], read.y) || !ToFloat(v[2], read.z)) {
            return false;
        }
        out = read;
        return true;
    }
    static bool ReadColor(const json& v, Color& out) {
        if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
        // Alpha starts at 1, so [0.5, 0, 0] becomes {0.5, 0, 0, 1}. Values are not held to 0..1
        // here; they just have to be finite and fit a float.
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < v.size(); i++) {
            if (!ToFloat(v[i], c[i])) return false;
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }

private:
    const json& j;
    std::string where;
    std::string& error;
    std::vector<const char*> seen;  // the keys asked for (literals of the code)
    const json* found = nullptr;     // the value of the key Has last found
    const char* foundKey = "";
};

// Refuses nesting past the limit, walked without recursion. The error names the entity
// that holds the deep node: the nearest object in an "entities" or "children" list or
// under the top "templates".
static bool CheckDepth(const json& root, const std::string& path, std::string& error) {
    struct Node {
        const json* j;
        int depth;
        std::string entity;
        bool holdsEntities;  // its members are entities
    };
    std::vector<Node> stack{{&root, 1, "", false}};
    while (!stack.empty()) {
        Node n = std::move(stack.back());
        stack.pop_back();
        // The root is level 1 and each object or array inside another adds one, so level 64 passes
        // and level 65 is refused. Plain values are not pushed and add no level.
        if (n.depth > kMaxJsonDepth) {
            error = path + ": " + (n.entity.empty() ? "" : "entity '" + n.entity + "': ") + "nested deeper than " +
                    std::to_string(kMaxJsonDepth) + " levels";
            return false;
        }
        size_t index = 0;
        for (auto& [key, value] : n.j->items()) {
            if (!value.is_structured()) continue;
            std::string entity = n.entity;
            // Extends the path used in the error. An unnamed first child of the entity "door" is
            // labelled "door/0"; under "templates" the key itself is the label.
            if (n.holdsEntities) {
                std::string label = n.j->is_object() ? key
                                    : value.is_object() && value.contains("name") && value["name"].is_string()
                                        ? value["name"].get<std::string>()
                                        : std::to_string(index);
                entity = entity.empty() ? label : entity + "/" + label;
            }
            index++;
            // "templates" counts just in the root object, where its keys are entity names. The
            // value's type is tested too, so that a field of the same name but another shape is
            // not taken for a set of entities.
            bool list = n.j->is_object() && (((key == "entities" || key == "children") && value.is_array()) ||
                                             (key == "templates" && n.depth == 1 && value.is_object()));
            stack.push_back({&value, n.depth + 1, entity, list});
        }
    }
    return true;
}

// One content file as it was found.
struct SourceFile {
    std::string path;
    ReadResult read = ReadResult::Missing;
    std::string why;
    std::string text;
    // Compares path, outcome, reason and the whole text, so equal sources give the parsers the
    // same input. The content cache relies on this.
    bool operator==(const SourceFile&) const = default;
};

static SourceFile ReadSource(const std::string& path) {
    SourceFile f;
    f.path = path;
    f.read = ReadRegularFile(path, f.text, f.why);
    return f;
}

static bool ParseSource(const SourceFile& f, json& out, std::string& error) {
    if (f.read != ReadResult::Ok) {
        error = f.path + ": cannot be read" + (f.read == ReadResult::Failed ? " (" + f.why + ")" : std::string());
        return false;
    }
    // The arguments mean no callback, no exceptions, and comments in the file are ignored. With
    // exceptions off, a syntax error comes back as a discarded value, which must be tested before
    // any other use.
    out = json::parse(f.text, nullptr, false, true);
    if (out.is_discarded()) {
        error = f.path + ": not valid JSON";
        return false;
    }
    // The depth check has to come before the tree is used, because MergeInto and ParseEntityAt
    // recurse into it.
    return CheckDepth(out, f.path, error);
}

// Every file LoadAll reads. Parsed content is shared between loads that found the same.
struct ContentSources {
    SourceFile materials;
    bool effectsExist = false;
    SourceFile effects;
    std::vector<SourceFile> templates;  // sorted by path
    SourceFile sceneList;
    bool operator==(const ContentSources&) const = default;
};

static ContentSources ReadSources(const std::string& dir) {
    ContentSources s;
    s.materials = ReadSource(dir + "/materials.json");
    std::string effects = dir + "/effects.json";
    std::error_code ec;
    // A missing effects file is allowed, but one that exists and cannot be read is an error, which
    // LoadEffects reports. With an error code, exists answers false instead of throwing when the
    // question itself fails.
    s.effectsExist = std::filesystem::exists(effects, ec);
    if (s.effectsExist) s.effects = ReadSource(effects);
    std::vector<std::string> files;
    // Without exceptions: an unreadable folder simply has no templates to offer.
    std::string tdir = dir + "/templates";
    for (std::filesystem::directory_iterator it(tdir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".json") files.push_back(it->path().string());
    }
    // Directory order is unspecified. Sorting makes two reads of the same folder compare equal and
    // fixes which file a duplicate template is reported against.
    std::sort(files.begin(), files.end());
    for (const std::string& path : files) s.templates.push_back(ReadSource(path));
    s.sceneList = ReadSource(dir + "/scenes.json");
    return s;
}

// A scene file as parsed for one ContentTables.
struct SceneParse {
    std::string text;  // the bytes it was parsed from
    size_t entityLimit = 0;
    std::shared_ptr<const SceneDesc> scene;
    bool selfContained = false;  // its references resolve without the residents of earlier scenes
};

// What one successful LoadAll produces, shared by pointer between Content objects that loaded the
// same sources. The loaders fill it before it enters the cache; after that, Scene changes just
// sceneParses.
struct ContentTables {
    BehaviourTypes::Classes classes;  // the behaviour classes it was read with
    std::vector<Material> materials;
    std::map<std::string, int> materialIndex;
    std::map<std::string, EffectDesc> effects;
    std::map<std::string, json> templateJson;                      // as written, for merging
    std::map<std::string, std::unique_ptr<EntityDesc>> templates;  // parsed
    std::vector<std::string> sceneNames;
    std::map<std::string, std::string> sceneFiles;
    // Guards sceneParses, the part that still grows after the tables are shared.
    std::mutex sceneLock;
    std::map<std::string, SceneParse> sceneParses;  // by path
};

namespace {

// The content folders this process read last, most recent first.
struct ContentCache {
    // The key is dir, entityLimit, files and the behaviour classes stored inside tables. The limit
    // belongs to it because the same files can pass under one limit and fail under a smaller one.
    struct Entry {
        std::string dir;
        size_t entityLimit;
        ContentSources files;
        std::shared_ptr<ContentTables> tables;
    };
    static const size_t kFolders = 4;
    std::mutex lock;
    std::vector<Entry> entries;

    std::shared_ptr<ContentTables> Find(const std::string& dir, size_t limit, const BehaviourTypes::Classes& classes,
                                        const ContentSources& files) {
        std::lock_guard<std::mutex> hold(lock);
        for (size_t i = 0; i < entries.size(); i++) {
            Entry& e = entries[i];
            if (e.dir == dir && e.entityLimit == limit && e.tables->classes == classes && e.files == files) {
                // Moves the hit to the front and shifts the ones before it back by one: with i =
                // 2, [A, B, C] becomes [C, A, B]. This keeps the least recently used entry last,
                // where Add drops it.
                std::rotate(entries.begin(), entries.begin() + i, entries.begin() + i + 1);
                return entries.front().tables;
            }
        }
        return nullptr;
    }
    void Add(Entry entry) {
        std::lock_guard<std::mutex> hold(lock);
        entries.insert(entries.begin(), std::move(entry));
        // A fifth entry pushes out the last one. Its tables live on for as long as a Content still
        // holds the shared pointer.
        if (entries.size() > kFolders) entries.pop_back();
    }
};

// Never destroyed: nothing needs it at exit, and freeing it would be work at the end of every run.
ContentCache& Cache() {
    static ContentCache& cache = *new ContentCache;
    return cache;
}

}  // namespace

// Overrides merge into a copy of the template: objects key by key, "behaviours" by type and
// "children" by name; anything else is replaced.
static void MergeInto(json& base, const json& over) {
    // Recursive on nested objects: {"body": {"mass": 5}} over {"body": {"mass": 2, "drag": 1}}
    // gives mass 5 and keeps drag 1. Keys that the override does not mention stay as the template
    // has them.
    for (auto& [key, value] : over.items()) {
        if ((key == "behaviours" || key == "children") && value.is_array() && base.contains(key) &&
            base[key].is_array()) {
            const char* id = key == "behaviours" ? "type" : "name";
            // base[key] grows during this loop, so a second item with the same id merges into the
            // one just added. If the template itself has two items with the same id, the first
            // takes the override.
            for (const json& item : value) {
                auto match = std::find_if(base[key].begin(), base[key].end(), [&](const json& b) {
                    // An item without the id, or one that is not an object, matches nothing and is
                    // appended.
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
            // A list under another key is replaced as a whole: [1, 2] over [3, 4, 5] leaves [1,
            // 2]. A null is stored as a null and does not remove the key.
            base[key] = value;
        }
    }
}

// A file holding one object under a key: { key: { name: ... } }. shape says how it looks.
static bool ReadTable(const SourceFile& f, const char* key, const char* shape, json& j, std::string& error) {
    if (!ParseSource(f, j, error)) return false;
    // The tests run in this order so that [] is applied to an object that has the key. On a json
    // that is not const, [] would insert a null for a missing one.
    if (!j.is_object() || !j.contains(key) || !j[key].is_object()) {
        error = f.path + ": expected " + shape;
        return false;
    }
    return true;
}

// Starts with empty tables instead of a null pointer, so the lookups can be called before LoadAll
// and simply find nothing.
Content::Content(const BehaviourTypes& t) : types(t), data(std::make_shared<ContentTables>()) {}
Content::~Content() = default;

bool Content::LoadAll(const std::string& contentDir, std::string& error) {
    // Set first, because Scene builds its file paths from it on both the cached and the parsed
    // route.
    dir = contentDir;
    ContentSources files = ReadSources(dir);
    if (std::shared_ptr<ContentTables> known = Cache().Find(dir, entityLimit, types.ClassesByName(), files)) {
        data = known;
        materials = data->materials;
        // Descriptions taken earlier are dropped so that Scene compares the files on disk again.
        // An unchanged file then costs a read and a comparison, since its parse is kept in the
        // shared tables.
        scenes.clear();
        return true;
    }
    data = std::make_shared<ContentTables>();
    data->classes = types.ClassesByName();
    // The order matters: ParseEntityAt looks up material indices, so materials must be in place
    // before templates. The chain stops at the first loader that fails.
    bool ok = LoadMaterials(files, error) && LoadEffects(files, error) && LoadTemplates(files, error) &&
              LoadSceneList(files, error);
    materials = data->materials;
    // A failed load is not cached, so the next LoadAll parses again. files is moved here at the
    // end because the loaders read from it.
    if (ok) Cache().Add({dir, entityLimit, std::move(files), data});
    return ok;
}

const std::vector<std::string>& Content::SceneNames() const { return data->sceneNames; }
const std::map<std::string, EffectDesc>& Content::Effects() const { return data->effects; }

const EffectDesc* Content::Effect(const std::string& mesh) const {
    auto it = data->effects.find(mesh);
    return it == data->effects.end() ? nullptr : &it->second;
}

// One of the names, as its index in the list; false for another.
static bool OneOf(const std::string& text, std::initializer_list<const char*> names, int& out) {
    int i = 0;
    for (const char* n : names) {
        if (text == n) {
            out = i;
            return true;
        }
        i++;
    }
    return false;
}

static bool ReadEmitter(const json& j, const std::string& where, EffectEmitter& e, std::string& error) {
    ObjectReader r(j, where, error);
    std::string motion, shape;
    r.Text("motion", motion);
    r.Text("shape", shape);
    r.Int("count", e.count);
    r.Colour("color", e.color);
    r.Colour("color2", e.color2);
    r.Float("share2", e.share2);
    r.Vector("offset", e.offset);
    r.Float("life", e.life);
    r.Vector2("size", e.size);
    r.Bool("shrink", e.shrink);
    r.Float("growIn", e.growIn);
    r.Float("fadeGain", e.fadeGain);
    r.Vector2("spread", e.spread);
    r.Vector2("up", e.up);
    r.Float("spreadUp", e.spreadUp);
    r.Float("drag", e.drag);
    r.Float("gravity", e.gravity);
    r.Bool("floor", e.floor);
    r.Float("sway", e.sway);
    r.Float("swayRate", e.swayRate);
    r.Vector2("scatter", e.scatter);
    r.Float("radius", e.radius);
    r.Float("turns", e.turns);
    r.Vector2("angle", e.angle);
    r.Vector2("turn", e.turn);
    r.Finish();
    if (!r.Ok()) return false;
    int m = 0, s = 0;
    // OneOf gives the position in the list, which is cast to the enum below, so each list must
    // keep the order of its enumerators: "thrown" is 2 and "spark" is 3. A missing motion or shape
    // stays an empty text and is refused the same way.
    if (!OneOf(motion, {"grow", "burst", "thrown", "rise", "orbit"}, m)) {
        r.Fail("motion", "expected grow, burst, thrown, rise or orbit");
    } else if (!OneOf(shape, {"dot", "heart", "coin", "spark", "ring"}, s)) {
        r.Fail("shape", "expected dot, heart, coin, spark or ring");
    } else if (e.count < 1 || e.count > 256) {
        r.Fail("count", "expected 1 to 256 particles");
    } else if (!(e.share2 >= 0 && e.share2 <= 1)) {
        r.Fail("share2", "expected a share from 0 to 1");
    } else if (e.life < 0 || e.growIn < 0 || e.drag < 0) {
        r.Fail(e.life < 0 ? "life" : e.growIn < 0 ? "growIn" : "drag", "must not be negative");
    } else if (!(e.fadeGain > 0)) {
        r.Fail("fadeGain", "must be positive");
    } else if (e.size.x < 0 || (m != 0 && e.size.y < 0)) {
        // m is 0 for "grow", the one motion whose second size may be negative.
        r.Fail("size", "sizes must not be negative");
    }
    // Also reached after a failure, when m or s may still be 0. The caller then drops e because
    // the result is false.
    e.motion = static_cast<EffectMotion>(m);
    e.shape = static_cast<EffectShape>(s);
    return r.Ok();
}

bool Content::LoadEffects(const ContentSources& files, std::string& error) {
    std::map<std::string, EffectDesc>& effects = data->effects;
    effects.clear();
    if (!files.effectsExist) return true;  // content without effects
    const std::string& path = files.effects.path;
    json j;
    if (!ReadTable(files.effects, "effects", "{ \"effects\": { name: { \"duration\" or \"loop\", \"emitters\": [...] } } }", j, error)) return false;
    for (auto& [name, fx] : j["effects"].items()) {
        EffectDesc d;
        d.name = name;
        std::string where = path + ": effect '" + name + "'";
        ObjectReader r(fx, where, error);
        r.Float("duration", d.duration);
        r.Float("loop", d.loop);
        // Just the shape of the list is tested here. Its items are read further down, once the
        // other fields of the effect have passed.
        if (r.Has("emitters") && (!r.At("emitters").is_array() || r.At("emitters").empty())) r.Fail("emitters", "expected a list of emitters");
        r.Finish();
        if (!r.Ok()) return false;
        // loop may be 0 but not negative, while duration must be above 0. Float checks the range
        // of the type and not the sign.
        if (!(d.duration > 0) || d.loop < 0) {
            r.Fail(d.loop < 0 ? "loop" : "duration", "seconds must be positive");
            return false;
        }
        // An absent list passed the test above, because Has answered false. Without this check the
        // effect would load with no emitters at all.
        if (!fx.contains("emitters")) {
            r.Fail("an effect needs its emitters");
            return false;
        }
        for (size_t i = 0; i < fx["emitters"].size(); i++) {
            EffectEmitter e;
            if (!ReadEmitter(fx["emitters"][i], where + " emitter " + std::to_string(i), e, error)) return false;
            d.emitters.push_back(e);
        }
        effects[name] = std::move(d);
    }
    return true;
}

bool Content::LoadMaterials(const ContentSources& files, std::string& error) {
    const std::string& path = files.materials.path;
    json j;
    if (!ReadTable(files.materials, "materials", "{ \"materials\": { name: { \"color\": [r, g, b, a] } } }", j, error)) return false;
    std::vector<Material>& materials = data->materials;
    std::map<std::string, int>& materialIndex = data->materialIndex;
    materials.clear();
    materialIndex.clear();
    for (auto& [name, m] : j["materials"].items()) {
        Material mat;
        mat.name = name;
        ObjectReader r(m, path + ": material '" + name + "'", error);
        r.Colour("color", mat.color);
        r.Finish();
        if (!r.Ok()) return false;
        // The index is the position in the vector and is stored in parsed entities, so materials
        // must not be reordered or removed afterwards. nlohmann's default objects iterate in key
        // order: "blue" and "red" get 0 and 1 however the file lists them.
        materialIndex[name] = static_cast<int>(materials.size());
        materials.push_back(mat);
    }
    return true;
}

bool Content::LoadTemplates(const ContentSources& files, std::string& error) {
    std::map<std::string, json>& templateJson = data->templateJson;
    std::map<std::string, std::unique_ptr<EntityDesc>>& templates = data->templates;
    templateJson.clear();
    templates.clear();
    std::map<std::string, std::string> fileOf;
    for (const SourceFile& file : files.templates) {
        const std::string& path = file.path;
        json j;
        if (!ReadTable(file, "templates", "{ \"templates\": { name: entity } }", j, error)) return false;
        for (auto& [name, t] : j["templates"].items()) {
            // A template name has to be unique across the whole folder. A name repeated within one
            // file does not show up here, since the parsed object holds one value per key.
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
        // The empty descriptions give each name a fixed address. A reference read while "a" is
        // being parsed can point to "b" before "b" is filled in, and parsing later writes into
        // that same object.
        templates[name] = std::make_unique<EntityDesc>();
    }
    for (auto& [name, t] : templateJson) {
        // The entity limit applies to each template separately, so the count starts again.
        parsedEntities = 0;
        // The template counts as being copied already, so a descendant that copies it is reported
        // as a cycle.
        std::vector<std::string> copies{name};
        if (!ParseEntityAt(t, fileOf[name] + ": template '" + name + "'", *templates[name], error, 0, copies)) return false;
        if (templates[name]->name.empty()) templates[name]->name = name;
    }
    return true;
}

bool Content::LoadSceneList(const ContentSources& files, std::string& error) {
    const std::string& path = files.sceneList.path;
    json j;
    if (!ParseSource(files.sceneList, j, error)) return false;
    std::vector<std::string>& sceneNames = data->sceneNames;
    std::map<std::string, std::string>& sceneFiles = data->sceneFiles;
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array() || j["scenes"].empty()) {
        error = path + ": expected { \"scenes\": [ { \"name\": ..., \"file\": ... }, ... ] }";
        return false;
    }
    sceneNames.clear();
    sceneFiles.clear();
    // Otherwise Scene would answer with a description that was taken from the former tables under
    // the same name.
    scenes.clear();
    for (size_t i = 0; i < j["scenes"].size(); i++) {
        const json& s = j["scenes"][i];
        std::string name, file;
        ObjectReader r(s, path + ": scene " + std::to_string(i), error);
        r.Text("name", name);
        r.Text("file", file);
        r.Finish();
        if (!r.Ok()) return false;
        // The file is joined to the content folder by Scene, so it must be relative and stay below
        // it. Two dots are refused anywhere in the text, which also rules out a name such as
        // "a..b.json".
        if (name.empty() || file.empty() || file.find("..") != std::string::npos || file[0] == '/') {
            error = path + ": scene " + std::to_string(i) + ": needs a name and a file inside the content folder";
            return false;
        }
        if (sceneFiles.count(name)) {
            error = path + ": scene '" + name + "' is listed twice";
            return false;
        }
        // The vector keeps the order of the file, which SceneIndex and ValidateAllScenes follow.
        // The map beside it sorts by name and serves the lookup in Scene.
        sceneNames.push_back(name);
        sceneFiles[name] = file;
    }
    return true;
}

int Content::SceneIndex(const std::string& name) const {
    const std::vector<std::string>& sceneNames = data->sceneNames;
    auto it = std::find(sceneNames.begin(), sceneNames.end(), name);
    return it == sceneNames.end() ? -1 : static_cast<int>(it - sceneNames.begin());
}

// A scene parsed before from the same bytes (with the same templates, behaviour classes and
// limit) is used again; its references are checked again unless they needed no earlier scene.
const SceneDesc* Content::Scene(const std::string& name, std::string& error) {
    auto cached = scenes.find(name);
    // Once taken, a scene is answered from here without reading its file again, until a load
    // clears the map.
    if (cached != scenes.end()) return cached->second.get();
    auto file = data->sceneFiles.find(name);
    if (file == data->sceneFiles.end()) {
        error = "unknown scene '" + name + "'";
        return nullptr;
    }
    std::string path = dir + "/" + file->second;
    SourceFile source = ReadSource(path);
    // A shared parse holds field values converted through the behaviour classes. It may be used or
    // stored just while the current classes equal those the tables were read with.
    bool shareable = source.read == ReadResult::Ok && types.ClassesByName() == data->classes;
    std::shared_ptr<const SceneDesc> scene;
    bool selfContained = false;
    if (shareable) {
        // The lock covers the lookup and not the parsing. Two threads may therefore parse the same
        // scene at once; each gets a valid description and the later one stays in the map.
        std::lock_guard<std::mutex> hold(data->sceneLock);
        auto known = data->sceneParses.find(path);
        if (known != data->sceneParses.end() && known->second.entityLimit == entityLimit && known->second.text == source.text) {
            scene = known->second.scene;
            selfContained = known->second.selfContained;
        }
    }
    bool parsed = false;
    if (!scene) {
        json j;
        if (!ParseSource(source, j, error)) return nullptr;
        auto fresh = std::make_shared<SceneDesc>();
        if (!ParseScene(j, path, *fresh, error)) return nullptr;
        scene = std::move(fresh);
        parsed = true;
    }
    // Also tested for a shared parse, since that is found by path and the scene list may give one
    // file under two names.
    if (scene->name != name) {
        error = path + ": names the scene '" + scene->name + "' but the scene list calls it '" + name + "'";
        return nullptr;
    }
    // The outcome can depend on residentNames, that is, on which scenes this Content took before.
    // A scene that looked there has to be checked again for each Content, even when its parse is
    // shared.
    if (!selfContained) {
        bool usedEarlierScenes = false;
        if (!CheckReferences(*scene, usedEarlierScenes, error)) return nullptr;
        selfContained = !usedEarlierScenes;
    }
    if (parsed && shareable) {
        std::lock_guard<std::mutex> hold(data->sceneLock);
        // Stored after the name and reference checks, so a refused scene is not shared. The text
        // can be moved now because parsing and comparing are done.
        data->sceneParses[path] = {std::move(source.text), entityLimit, scene, selfContained};
    }
    // Added after the check, so these names serve the scenes taken later. Just the outermost
    // entities are looked at; a resident flag on a child adds no name.
    for (const EntityDesc& e : scene->entities) {
        if (e.resident) residentNames.insert(e.name);
    }
    // Keeps the description alive for the pointer that is returned.
    scenes[name] = scene;
    return scene.get();
}

bool Content::ValidateAllScenes(std::string& error) {
    // Goes in list order, so a scene may refer to residents of scenes listed before it but not of
    // those listed after it. Stops at the first scene that is refused.
    for (const std::string& name : data->sceneNames) {
        if (!Scene(name, error)) return false;
    }
    return true;
}

const EntityDesc* Content::Template(const std::string& name) const {
    // While LoadTemplates is still running, this can return a description that is not filled in
    // yet. Its address is already final.
    auto it = data->templates.find(name);
    return it == data->templates.end() ? nullptr : it->second.get();
}

int Content::MaterialIndex(const std::string& name) const {
    auto it = data->materialIndex.find(name);
    return it == data->materialIndex.end() ? -1 : it->second;
}

bool Content::ParseScene(const json& j, const std::string& file, SceneDesc& out, std::string& error) {
    // The entity limit counts per scene, with the entities that template copies bring in.
    parsedEntities = 0;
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
                // Ends the loop after the first failure, including one in the fields above. Until
                // then each entity has been added, so out.entities.size() is the position of e and
                // serves as the label of an unnamed one.
                if (!error.empty()) break;
                EntityDesc d;
                // contains is asked first because [] on a const json has undefined behaviour for a
                // missing key.
                std::string label = e.is_object() && e.contains("name") && e["name"].is_string()
                                        ? e["name"].get<std::string>()
                                        : std::to_string(out.entities.size());
                std::vector<std::string> copies;
                if (ParseEntityAt(e, file + ": entity '" + label + "'", d, error, 0, copies)) {
                    out.entities.push_back(std::move(d));
                }
            }
        }
    }
    r.Finish();
    if (error.empty() && out.name.empty()) error = file + ": needs \"scene\": its name";
    // Needs the complete tree, since a reference may lead to an entity further down the file. It
    // runs before the description becomes shared and const.
    if (error.empty()) WorkOutSceneTargets(out);
    return error.empty();
}

// Reads one event binding of a widget. An absent key is fine and leaves out as it was; a present
// one needs a method, while target and arguments may be left out. The caller may ignore the
// result, because a failure also stands in error.
static bool ParseBinding(ObjectReader& r, const char* key, Binding& out, const std::string& where, std::string& error) {
    if (!r.Has(key)) return true;
    ObjectReader b(r.At(key), where + ": " + key, error);
    b.Text("target", out.targetPath);
    b.Text("method", out.method);
    if (b.Has("arg")) {
        // Recorded separately so that an argument of 0 can be told from no argument.
        out.hasArg = true;
        b.Int("arg", out.arg);
    }
    b.Text("argEntity", out.argPath);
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
    // Has to come before the "raycastTarget" key is read below, so that a file can still turn it
    // on for a text.
    if (w.kind == WidgetKind::Text) w.raycastTarget = false;
    if (r.Has("rect")) {
        const json& v = r.At("rect");
        if (!v.is_array() || v.size() != 4 || !std::all_of(v.begin(), v.end(), [](const json& n) { return n.is_number(); })) {
            r.Fail("rect", "expected [x, y, width, height]");
        } else {
            // The rectangle becomes two corners measured from one anchor point: [10, 20, 100, 30]
            // gives offsetMin {10, 20} and offsetMax {110, 50}.
            w.anchorMin = w.anchorMax = {0, 0};
            w.offsetMin = {v[0].get<float>(), v[1].get<float>()};
            w.offsetMax = {v[0].get<float>() + v[2].get<float>(), v[1].get<float>() + v[3].get<float>()};
        }
    }
    // Comes after "rect" and changes just the anchors, so a widget with both keeps the offsets of
    // its rectangle, now measured from the anchors {0, 0} and {1, 1}.
    if (r.Has("stretch") && r.At("stretch").is_boolean() && r.At("stretch").get<bool>()) {
        w.anchorMin = {0, 0};
        w.anchorMax = {1, 1};
    }
    // Explicit anchors and offsets are read last, so they win over what "rect" and "stretch" have
    // set.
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
    // "center" and an absent key both leave w.align at its default; other texts are refused.
    if (align == "left") w.align = TextAlign::Left;
    else if (align == "right") w.align = TextAlign::Right;
    else if (!align.empty() && align != "center") r.Fail("align", "expected left, center or right");
    r.Bool("rightToLeft", w.rightToLeft);
    r.Bool("bestFit", w.bestFit);
    r.Bool("interactable", w.interactable);
    ParseBinding(r, "onClick", w.onClick, here, error);
    ParseBinding(r, "onDown", w.onDown, here, error);
    ParseBinding(r, "onUp", w.onUp, here, error);
    ParseBinding(r, "onValueChanged", w.onValueChanged, here, error);
    r.Int("characterLimit", w.characterLimit);
    if (w.characterLimit < 0) r.Fail("characterLimit", "expected 0 or more");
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
    // Kinematic and static bodies may have a mass of 0 or less. The comparison also covers the
    // default, when the file gives no mass.
    if (error.empty() && b.kind == BodyKind::Dynamic && !(b.mass > 0)) r.Fail("mass", "a dynamic body needs a mass above 0");
    return error.empty();
}

// The dimensions of all shapes are accepted whatever the shape is, so a sphere that gives a "size"
// is not an error.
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

// Entry point for a single entity outside a scene or template file: the count starts at zero and
// no template is being copied yet.
bool Content::ParseEntity(const json& src, const std::string& where, EntityDesc& out, std::string& error) {
    parsedEntities = 0;
    std::vector<std::string> copies;
    return ParseEntityAt(src, where, out, error, 0, copies);
}

// copies: the templates being copied around this entity, outermost first.
bool Content::ParseEntityAt(const json& src, const std::string& where, EntityDesc& out, std::string& error, int depth,
                            std::vector<std::string>& copies) {
    if (!src.is_object()) {
        error = where + ": expected an object";
        return false;
    }
    // The outermost entity has depth 0, so a chain of 33 nested entities passes and the 34th is
    // refused.
    if (depth > kMaxEntityDepth) {
        error = where + ": entities nested deeper than " + std::to_string(kMaxEntityDepth) + " levels";
        return false;
    }
    // Counted across the whole recursion, with children from templates included. This stops
    // templates that copy several others from multiplying into a huge tree: three levels of ten
    // copies each already make 1000 entities at the lowest level.
    if (++parsedEntities > entityLimit) {
        error = where + ": more than " + std::to_string(entityLimit) + " entities";
        return false;
    }
    // Only a copy of a template needs a JSON of its own (the template with the overrides merged
    // in); anything else is read where it stands.
    json merged;
    const json* read = &src;
    // Remembered so that the end of this method can take off the template pushed below.
    size_t copiesHere = copies.size();
    if (src.contains("template")) {
        const json& name = src.at("template");
        if (!name.is_string()) {
            error = where + ": field 'template': expected a template name";
            return false;
        }
        std::string t = name.get<std::string>();
        auto base = data->templateJson.find(t);
        if (base == data->templateJson.end()) {
            error = where + ": field 'template': no template '" + t + "'";
            return false;
        }
        // If "a" has a child that copies "b" and "b" has a child that copies "a", copies holds a,
        // b when "a" comes up again, and the message reads 'a' -> 'b' -> 'a'. Without this test
        // the recursion would run on until a limit stopped it, with a less helpful error.
        if (std::find(copies.begin(), copies.end(), t) != copies.end()) {
            std::string cycle;
            for (auto it = std::find(copies.begin(), copies.end(), t); it != copies.end(); ++it) cycle += "'" + *it + "' -> ";
            error = where + ": field 'template': templates copy each other in a cycle: " + cycle + "'" + t + "'";
            return false;
        }
        copies.push_back(t);
        merged = base->second;
        // Tested before the overrides are merged, so it concerns the template as written. Such a
        // template can be parsed itself, but copying it is refused because just one level of
        // merging is done.
        if (merged.contains("template")) {
            error = where + ": template '" + t + "' is itself a copy of a template, which is not supported";
            return false;
        }
        json overrides = src;
        // Removed so that the merged object has no "template" key, which Finish would report as an
        // unknown field.
        overrides.erase("template");
        MergeInto(merged, overrides);
        // The override's name wins, then the template's own, then the template's key in its file.
        if (!merged.contains("name")) merged["name"] = t;
        read = &merged;
        out.templateName = t;
    }
    // merged lives to the end of the method because the reader below keeps a reference to this
    // object.
    const json& j = *read;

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
        // The optional part is set just when its parse succeeded; otherwise the error already
        // refuses the whole entity.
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
        // Without a material name the index keeps its default. A name is turned into an index
        // here, so the material table must already be loaded.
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
    // Looked at after merging, so the collider may come from the template while the body comes
    // from the override, or the other way round.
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
            // A throwaway instance takes the fields, which tests them against what the class
            // really declares and yields the converted values captured below.
            std::unique_ptr<Behaviour> probe = types.Make(bd.type);
            if (!probe) {
                error = where + ": no behaviour type '" + bd.type + "'";
                break;
            }
            // With neither a world nor a test for paths, an entity reference is checked for being
            // a text or null. Whether it leads anywhere is left to CheckReferences, which needs
            // the complete scene.
            if (!ApplyFields(*probe, bd.fields, *this, nullptr, nullptr, where + ": " + bd.type, error)) break;
            bd.converted = CaptureFields(*probe, bd.fields);
            bd.isConverted = true;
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
            // Passes the same copies list down, so a cycle is found however many plain children
            // lie between the two copies.
            if (ParseEntityAt(list[i], where + "/" + label, child, error, depth + 1, copies)) {
                out.children.push_back(std::move(child));
            }
        }
    }
    // Takes off the template copied here, so that a sibling copying the same one is not mistaken
    // for a cycle.
    copies.resize(copiesHere);
    r.Finish();
    return error.empty();
}

// --- Authored fields ---------------------------------------------------------------------

namespace {

// Fills a behaviour's fields from JSON while the behaviour's Fields method names them one by one.
// An absent key leaves the value the behaviour already had. stack holds the object being read,
// with nested records on top, and records holds the lists those records come from.
class JsonFieldReader : public FieldVisitor {
public:
    // Without a world, exists (when given) says whether an entity path would resolve.
    using Exists = std::function<bool(const std::string& path)>;

    JsonFieldReader(const json& fields, const Content& content, World* world, Entity* root, std::string where,
                    std::string& error, const Exists* exists = nullptr)
        : content(content), world(world), root(root), exists(exists), where(std::move(where)), error(error) {
        // The outermost frame has an empty name, so it adds nothing to the field path in an error.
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
            if (!j->is_number_integer()) Fail(name, "expected a whole number");
            else if (!ToInt(*j, v)) Fail(name, "whole number out of range");
        }
    }
    void Field(const char* name, float& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_number()) Fail(name, "expected a number");
            else if (!ToFloat(*j, v)) Fail(name, "number out of range");
        }
    }
    // Starts from the current value and checks the result, so a default outside lo..hi is refused
    // even when the key is absent. v is written just after the check passes.
    void Field(const char* name, int& v, int lo, int hi) override {
        int read = v;
        Field(name, read);
        if (read < lo || read > hi) Fail(name, OutOfRange(lo, hi));
        else v = read;
    }
    void Field(const char* name, float& v, float lo, float hi) override {
        float read = v;
        Field(name, read);
        if (!(read >= lo && read <= hi)) Fail(name, OutOfRange(lo, hi));
        else v = read;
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
            // The list in the file replaces the default list and is not appended to it. A present
            // but empty list therefore gives an empty vector.
            v.clear();
            for (const json& n : *j) {
                int i;
                if (!n.is_number_integer()) return Fail(name, "expected a list of whole numbers");
                if (!ToInt(n, i)) return Fail(name, "whole number out of range");
                v.push_back(i);
            }
        }
    }
    void Field(const char* name, std::vector<float>& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_array()) return Fail(name, "expected a list of numbers");
            v.clear();
            for (const json& n : *j) {
                float f;
                if (!n.is_number()) return Fail(name, "expected a list of numbers");
                if (!ToFloat(n, f)) return Fail(name, "number out of range");
                v.push_back(f);
            }
        }
    }
    void Field(const char* name, std::vector<std::string>& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_array()) return Fail(name, "expected a list of texts");
            v.clear();
            for (const json& n : *j) {
                if (!n.is_string()) return Fail(name, "expected a list of texts");
                v.push_back(n.get<std::string>());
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
            // Sized up front, so entry i of the result belongs to entry i of the file, with a null
            // leaving an empty reference in its place.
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

    // A true result must be matched by EndRecords, with a BeginRecord and EndRecord pair around
    // each record read. On false nothing was pushed and count is untouched, so EndRecords must not
    // be called.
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
    // index must be below the count given by BeginRecords. The frame is named after list and
    // position, for example "waves[2]".
    void BeginRecord(size_t index) override {
        const Frame& list = records.back();
        const json* item = &(*list.node)[index];
        stack.push_back({item, list.name + "[" + std::to_string(index) + "]", {}});
        // The frame stays pushed even then, so EndRecord still balances. Take finds nothing in a
        // non-object, and the record's fields keep their values.
        if (!item->is_object()) Fail("", "expected a record object");
    }
    void EndRecord() override {
        // Has to run before the pop, because it looks at the top frame.
        CheckUnknown();
        stack.pop_back();
    }
    void EndRecords() override { records.pop_back(); }

    // Compares the top object's keys with the names asked for, so the behaviour must have named
    // all its fields by then. EndRecord does this for records and ApplyFields for the outermost
    // object.
    void CheckUnknown() {
        Frame& f = stack.back();
        if (!f.node->is_object() || !error.empty()) return;
        for (auto& [k, v] : f.node->items()) {
            if (!KeyAskedFor(f.seen, k)) return Fail(k.c_str(), "unknown field");
        }
    }

private:
    struct Frame {
        const json* node;
        std::string name;
        std::vector<const char*> seen;  // field names as the behaviour's Fields gives them
    };

    const json* Take(const char* name) {
        Frame& f = stack.back();
        // Noted before the test for presence. The pointer itself is kept, so names must outlive
        // the frame.
        f.seen.push_back(name);
        if (!f.node->is_object() || !f.node->contains(name)) return nullptr;
        return &(*f.node)[name];
    }

    void ReadRef(const char* name, const json& j, EntityRef& v) {
        if (j.is_null()) {
            v = {};
            return;
        }
        if (!j.is_string()) return Fail(name, "expected an entity path");
        // Before a scene is built there are no entities to point to, so v is left alone and at
        // most the path is tested.
        if (!world) {
            if (exists && !(*exists)(j.get<std::string>())) Fail(name, "no entity '" + j.get<std::string>() + "'");
            return;
        }
        Entity* e = Resolve(j.get<std::string>());
        if (!e) return Fail(name, "no entity '" + j.get<std::string>() + "'");
        v.id = e->Id();
    }

    Entity* Resolve(const std::string& path) {
        // "." stands for the root of the instance being built. Without a root it is looked up like
        // any other path.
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
        // Keeps a pointer into the template table, so the reference depends on those tables
        // staying alive.
        v.desc = content.Template(v.name);
        if (!v.desc) Fail(name, "no template '" + v.name + "'");
    }

    void Fail(const char* field, const std::string& message) {
        if (!error.empty()) return;
        std::string prefix;
        // Joins the names of the open records, so that "speed" in the third entry of "waves" is
        // reported as 'waves[2].speed'.
        for (const Frame& f : stack) {
            if (!f.name.empty()) prefix += f.name + ".";
        }
        // An empty field name means the object as a whole is at fault, and the field part is left
        // out.
        error = where + (field[0] ? ": field '" + prefix + field + "'" : std::string()) + ": " + message;
    }

    template <class T>
    static std::string OutOfRange(T lo, T hi) {
        std::ostringstream text;
        text << "out of range: expected " << lo << " to " << hi;
        return text.str();
    }

    const Content& content;
    World* world;
    Entity* root;
    const Exists* exists;
    std::string where;
    std::string& error;
    std::vector<Frame> stack;
    std::vector<Frame> records;
};

}  // namespace

Entity* ResolveEntityPath(World& world, Entity* from, const std::string& path) {
    // Climbs from the starting entity to its ancestors and searches below each, so the nearest
    // match wins: two copies of one template each find their own parts. The search of the whole
    // world comes last, and it is the first step when from is null.
    for (Entity* at = from; at; at = at->Parent()) {
        if (Entity* e = at->FindBelow(path)) return e;
    }
    return world.FindPath(path);
}

bool ApplyFields(Behaviour& b, const json& fields, const Content& content, World* world, Entity* instanceRoot,
                 const std::string& where, std::string& error) {
    JsonFieldReader reader(fields, content, world, instanceRoot, where, error);
    b.Fields(reader);
    // Runs after Fields, when the names of the outermost object are known. The result speaks for
    // the whole error string and not just for this call.
    reader.CheckUnknown();
    return error.empty();
}

// --- References of a scene, checked before it is built ------------------------------------

namespace {

// The entity tree of a scene description, with parents, for resolving authored paths the
// way the built scene will (see ResolveEntityPath and World::FindPath).
struct DescNode {
    const EntityDesc* desc;
    // parent and copyRoot point into vectors that BuildNodes and SceneNodes size before filling,
    // so the nodes must not be copied, added or removed afterwards.
    const DescNode* parent;
    const DescNode* copyRoot;  // the nearest template copy at or above it
    int index;                 // in the scene's creation order (depth first, as Game::CreateTree makes them)
    std::vector<DescNode> children;
};

void BuildNodes(const EntityDesc& d, const DescNode* parent, const DescNode* copyRoot, int& made, DescNode& out) {
    out.desc = &d;
    out.parent = parent;
    out.copyRoot = d.templateName.empty() ? copyRoot : &out;
    // Numbered before the children, so parents come first: A with children A1 and A2, followed by
    // B, get 0, 1, 2 and 3.
    out.index = made++;
    // Sized once before the recursion, because each child hands out its own address to its
    // descendants and growing the vector would move it.
    out.children.resize(d.children.size());
    for (size_t i = 0; i < d.children.size(); i++) BuildNodes(d.children[i], &out, out.copyRoot, made, out.children[i]);
}

std::vector<DescNode> SceneNodes(const SceneDesc& scene) {
    // Sized up front for the same reason. Returning the vector hands over its storage, so the
    // addresses inside stay valid.
    std::vector<DescNode> roots(scene.entities.size());
    int made = 0;
    for (size_t i = 0; i < roots.size(); i++) BuildNodes(scene.entities[i], nullptr, nullptr, made, roots[i]);
    return roots;
}

// Follows a path such as "arm/hand" one name at a time through direct children and gives null as
// soon as a part is missing. The first child with a matching name is taken and the search does not
// go back: if two are called "arm" and just the second has a "hand", nothing is found.
const DescNode* Below(const DescNode& from, const std::string& path) {
    const DescNode* at = &from;
    size_t start = 0;
    while (at) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const DescNode* next = nullptr;
        for (const DescNode& c : at->children) {
            if (c.desc->name == part) {
                next = &c;
                break;
            }
        }
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return at;
}

bool AnyNamed(const DescNode& n, const std::string& name) {
    if (n.desc->name == name) return true;
    for (const DescNode& c : n.children) {
        if (AnyNamed(c, name)) return true;
    }
    return false;
}

}  // namespace

// usedEarlierScenes: whether any reference was looked for among the residents of earlier scenes
// (a scene that never needed them checks the same after any scene).
bool Content::CheckReferences(const SceneDesc& scene, bool& usedEarlierScenes, std::string& error) const {
    std::vector<DescNode> roots = SceneNodes(scene);

    // Mirrors the lookup in the built scene: "." for an entity within a template copy, then
    // outwards from the nearest copy, then the whole scene. An entity outside any copy has no
    // copyRoot and goes straight to the scene.
    auto found = [&](const DescNode& at, const std::string& path) {
        if (path.empty()) return false;
        if (at.copyRoot && path == ".") return true;
        for (const DescNode* n = at.copyRoot; n; n = n->parent) {
            if (Below(*n, path)) return true;
        }
        size_t slash = path.find('/');
        for (const DescNode& r : roots) {
            // A single name may match at any depth. A path with a slash has to start at an
            // outermost entity, so "Room/Door" needs a root called "Room" with "Door" directly
            // below it.
            if (slash == std::string::npos ? AnyNamed(r, path)
                                           : r.desc->name == path.substr(0, slash) && Below(r, path.substr(slash + 1))) {
                return true;
            }
        }
        // A resident entity of an earlier scene, which this scene may rely on.
        usedEarlierScenes = true;
        // Just the names of earlier residents are known and not their children, so "Hud/Score"
        // passes when "Hud" is one of them. Without a slash the whole path is the name.
        std::string first = path.substr(0, slash);
        return residentNames.count(first) != 0;
    };

    std::function<bool(const DescNode&, const std::string&)> check = [&](const DescNode& n, const std::string& path) {
        std::string where = scene.file + ": entity '" + path + "'";
        JsonFieldReader::Exists exists = [&](const std::string& p) { return found(n, p); };
        for (const BehaviourDesc& bd : n.desc->behaviours) {
            std::unique_ptr<Behaviour> probe = types.Make(bd.type);
            // ParseEntityAt refuses a type that Make does not know, so there is nothing left to
            // report here.
            if (!probe) continue;
            // Reads the fields a second time, now with a test for paths. Unknown fields need no
            // second look, since ApplyFields reported them during parsing.
            JsonFieldReader reader(bd.fields, *this, nullptr, nullptr, where + ": " + bd.type, error, &exists);
            probe->Fields(reader);
            if (!error.empty()) return false;
        }
        if (n.desc->widget) {
            const Widget& w = *n.desc->widget;
            for (const Binding* b : {&w.onClick, &w.onDown, &w.onUp, &w.onValueChanged}) {
                if (b->IsSet() && !b->targetPath.empty() && !found(n, b->targetPath)) {
                    error = where + ": widget: no entity '" + b->targetPath + "' for '" + b->method + "'";
                    return false;
                }
            }
        }
        for (const DescNode& c : n.children) {
            if (!check(c, path + "/" + c.desc->name)) return false;
        }
        return true;
    };
    for (const DescNode& r : roots) {
        if (!check(r, r.desc->name)) return false;
    }
    return true;
}

// --- Where a scene's references lead, worked out once ------------------------------------

namespace {

// Looks at the entity itself before its children, in the order of DescNode::index, so the match
// with the lowest index is returned.
const DescNode* FirstNamed(const DescNode& n, const std::string& name) {
    if (n.desc->name == name) return &n;
    for (const DescNode& c : n.children) {
        if (const DescNode* f = FirstNamed(c, name)) return f;
    }
    return nullptr;
}

// The same steps as ResolveEntityPath and World::FindPath take in the built scene (its entities
// have the names and children of their descriptions until the build is finished), with the
// search of the whole world cut to the scene's own entities: what comes before them is looked
// at on each load (see PathTarget).
PathTarget WorkOutTarget(const std::vector<DescNode>& roots, const DescNode& at, const std::string& path, bool dotIsRoot) {
    PathTarget t;
    // Set even when no entity is found: it says that the lookup has been done, while index keeps
    // its default if the scene has no match.
    t.known = true;
    if (dotIsRoot && at.copyRoot && path == ".") {
        t.index = at.copyRoot->index;
        return t;
    }
    // A match within the enclosing copies or their ancestors is final. It comes before the search
    // of the world, so residents cannot take its place.
    for (const DescNode* n = at.copyRoot; n; n = n->parent) {
        if (const DescNode* f = Below(*n, path)) {
            t.index = f->index;
            return t;
        }
    }
    // From here on the built scene would search the whole world, where entities that were there
    // before come first. The index found below therefore counts just if none of those match.
    t.residentsFirst = true;
    if (path.empty()) return t;
    size_t slash = path.find('/');
    for (const DescNode& r : roots) {
        // Each root is tried in creation order. When a root has the right first name but lacks the
        // rest of the path, the loop goes on to the next.
        const DescNode* f = slash == std::string::npos ? FirstNamed(r, path)
                            : r.desc->name == path.substr(0, slash) ? Below(r, path.substr(slash + 1))
                                                                     : nullptr;
        if (f) {
            t.index = f->index;
            break;
        }
    }
    return t;
}

// Walks the nodes and the descriptions side by side: n was built from d, so child i of one belongs
// to child i of the other. Just targets are written; changing names or children here would break
// the nodes' pointers and indices.
void WorkOutTargets(const std::vector<DescNode>& roots, const DescNode& n, EntityDesc& d) {
    for (BehaviourDesc& bd : d.behaviours) {
        for (FieldValue& f : bd.converted) {
            if (f.kind == FieldValue::Ref && f.path) f.target = WorkOutTarget(roots, n, *f.path, true);
            if (f.kind != FieldValue::Refs) continue;
            // One target per path, so the two lists share their indices. A null reference has no
            // path and keeps an empty PathTarget.
            f.targets.assign(f.paths.size(), PathTarget{});
            for (size_t i = 0; i < f.paths.size(); i++) {
                if (f.paths[i]) f.targets[i] = WorkOutTarget(roots, n, *f.paths[i], true);
            }
        }
    }
    if (d.widget) {
        for (Binding* b : {&d.widget->onClick, &d.widget->onDown, &d.widget->onUp, &d.widget->onValueChanged}) {
            if (!b->IsSet()) continue;
            if (!b->targetPath.empty()) b->targetAt = WorkOutTarget(roots, n, b->targetPath, true);
            // With dotIsRoot false, "." has no special meaning in an argument and is searched for
            // as an ordinary name, unlike in the target path above.
            if (!b->argPath.empty()) b->argAt = WorkOutTarget(roots, n, b->argPath, false);
        }
    }
    for (size_t i = 0; i < d.children.size(); i++) WorkOutTargets(roots, n.children[i], d.children[i]);
}

}  // namespace

// Builds the node tree once for the whole scene and resolves each authored path against it. Just
// indices are stored in the descriptions, so the tree can be dropped at the end.
static void WorkOutSceneTargets(SceneDesc& scene) {
    std::vector<DescNode> roots = SceneNodes(scene);
    for (size_t i = 0; i < roots.size(); i++) WorkOutTargets(roots, roots[i], scene.entities[i]);
}
