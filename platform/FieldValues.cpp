/*
 * Converts the authored json fields of a behaviour into a flat list of values, and later sets that
 * list on new behaviours without the json. Both directions run the behaviour's own Fields method:
 * FieldCapture appends one entry for each field or record list it is shown, and ConvertedFields
 * takes one entry back for each. The two runs must therefore meet the same fields in the same
 * order; names and kinds are compared on the way, and a mismatch makes the apply fail. References
 * travel as paths and become entity ids only when applied.
 */
#include "platform/FieldValues.h"

#include <cstring>

#include "platform/Behaviour.h"
#include "platform/Content.h"
#include "platform/Entity.h"
#include "platform/World.h"

using json = nlohmann::json;

namespace {

// Walks a filled behaviour's fields beside the json they came from.
class FieldCapture : public FieldVisitor {
public:
    // Holds pointers into the json, which must outlive the capture. The top of nodes is the object
    // whose fields are being visited: the behaviour's own at first, then the current record.
    explicit FieldCapture(const json& fields) { nodes.push_back(&fields); }

    void Field(const char* name, bool& v) override {
        if (FieldValue* f = Add(name, FieldValue::Bool)) f->b = v;
    }
    // Fields with a range land here too, as the base class forwards them without lo and hi; the
    // range is not checked again.
    void Field(const char* name, int& v) override {
        if (FieldValue* f = Add(name, FieldValue::Int)) f->i = v;
    }
    void Field(const char* name, float& v) override {
        if (FieldValue* f = Add(name, FieldValue::Float)) f->f = v;
    }
    void Field(const char* name, std::string& v) override {
        if (FieldValue* f = Add(name, FieldValue::Text)) f->text = v;
    }
    void Field(const char* name, Vec3& v) override {
        if (FieldValue* f = Add(name, FieldValue::Vector)) f->v = v;
    }
    void Field(const char* name, Color& v) override {
        if (FieldValue* f = Add(name, FieldValue::Colour)) f->c = v;
    }
    // The id in the filled reference belongs to the entities of one load, so the argument is
    // ignored and the path is kept.
    void Field(const char* name, EntityRef&) override {
        if (FieldValue* f = Add(name, FieldValue::Ref)) f->path = PathOf(Authored(name));
    }
    void Field(const char* name, TemplateRef& v) override {
        if (FieldValue* f = Add(name, FieldValue::Template)) f->t = v;
    }
    void Field(const char* name, MaterialRef& v) override {
        if (FieldValue* f = Add(name, FieldValue::Material)) f->m = v;
    }
    void Field(const char* name, std::vector<int>& v) override {
        if (FieldValue* f = Add(name, FieldValue::Ints)) f->ints = v;
    }
    void Field(const char* name, std::vector<float>& v) override {
        if (FieldValue* f = Add(name, FieldValue::Floats)) f->floats = v;
    }
    void Field(const char* name, std::vector<Color>& v) override {
        if (FieldValue* f = Add(name, FieldValue::Colours)) f->colors = v;
    }
    void Field(const char* name, std::vector<EntityRef>&) override {
        if (FieldValue* f = Add(name, FieldValue::Refs)) {
            // A null element is kept as an empty path, so that positions in the list stay the
            // same.
            for (const json& p : Authored(name)) f->paths.push_back(PathOf(p));
        }
    }
    void Field(const char* name, std::vector<TemplateRef>& v) override {
        if (FieldValue* f = Add(name, FieldValue::Templates)) f->templates = v;
    }
    void Field(const char* name, std::vector<std::string>& v) override {
        if (FieldValue* f = Add(name, FieldValue::Texts)) f->texts = v;
    }

    // Leaves count alone, because the behaviour's list already has its authored length. Entries
    // stay flat: a list of 2 records with 3 plain fields each adds 1 + 6 = 7. For an unauthored
    // list the false makes FieldRecords skip the records, so a single Absent entry stands for it
    // all.
    bool BeginRecords(const char* name, size_t& count) override {
        FieldValue* f = Add(name, FieldValue::Records);
        if (!f) return false;
        f->count = count;
        lists.push_back(&Authored(name));
        return true;
    }
    void BeginRecord(size_t index) override { nodes.push_back(&(*lists.back())[index]); }
    void EndRecord() override { nodes.pop_back(); }
    void EndRecords() override { lists.pop_back(); }

    std::vector<FieldValue> values;

private:
    // Call only after Add has found the name: the json library's const operator[] must not be
    // given a missing key.
    const json& Authored(const char* name) const { return (*nodes.back())[name]; }

    // A value entry for an authored field, an Absent one for the others.
    FieldValue* Add(const char* name, FieldValue::Kind kind) {
        const json& node = *nodes.back();
        FieldValue f;
        // Only the pointer is kept, so the name must live as long as the values, as a string
        // literal does.
        f.name = name;
        bool authored = node.is_object() && node.contains(name);
        if (authored) f.kind = kind;
        values.push_back(std::move(f));
        // Points into the vector and holds only until the next push_back, so callers fill the
        // entry at once.
        return authored ? &values.back() : nullptr;
    }
    static std::optional<std::string> PathOf(const json& j) {
        if (j.is_string()) return j.get<std::string>();
        return std::nullopt;
    }

    std::vector<const json*> nodes;
    std::vector<const json*> lists;
};

// Hands the captured values back in the same order of fields.
class ConvertedFields : public FieldVisitor {
public:
    // Keeps a reference to the values, which must outlive the reader. root and scene may be null.
    ConvertedFields(const std::vector<FieldValue>& values, World& world, Entity* root, const std::vector<Entity*>* scene)
        : values(values), world(world), root(root), scene(scene) {}

    void Field(const char* name, bool& v) override {
        if (const FieldValue* f = Take(name, FieldValue::Bool)) v = f->b;
    }
    void Field(const char* name, int& v) override {
        if (const FieldValue* f = Take(name, FieldValue::Int)) v = f->i;
    }
    void Field(const char* name, float& v) override {
        if (const FieldValue* f = Take(name, FieldValue::Float)) v = f->f;
    }
    void Field(const char* name, std::string& v) override {
        if (const FieldValue* f = Take(name, FieldValue::Text)) v = f->text;
    }
    void Field(const char* name, Vec3& v) override {
        if (const FieldValue* f = Take(name, FieldValue::Vector)) v = f->v;
    }
    void Field(const char* name, Color& v) override {
        if (const FieldValue* f = Take(name, FieldValue::Colour)) v = f->c;
    }
    void Field(const char* name, EntityRef& v) override {
        if (const FieldValue* f = Take(name, FieldValue::Ref)) Resolve(f->path, f->target, v);
    }
    void Field(const char* name, TemplateRef& v) override {
        if (const FieldValue* f = Take(name, FieldValue::Template)) v = f->t;
    }
    void Field(const char* name, MaterialRef& v) override {
        if (const FieldValue* f = Take(name, FieldValue::Material)) v = f->m;
    }
    void Field(const char* name, std::vector<int>& v) override {
        if (const FieldValue* f = Take(name, FieldValue::Ints)) v = f->ints;
    }
    void Field(const char* name, std::vector<float>& v) override {
        if (const FieldValue* f = Take(name, FieldValue::Floats)) v = f->floats;
    }
    void Field(const char* name, std::vector<Color>& v) override {
        if (const FieldValue* f = Take(name, FieldValue::Colours)) v = f->colors;
    }
    void Field(const char* name, std::vector<EntityRef>& v) override {
        if (const FieldValue* f = Take(name, FieldValue::Refs)) {
            // Resizes and clears in one go, so nothing of the old list remains.
            v.assign(f->paths.size(), EntityRef{});
            for (size_t i = 0; i < f->paths.size(); i++) {
                // CaptureFields leaves targets empty; a path without a target gets a default one.
                Resolve(f->paths[i], i < f->targets.size() ? f->targets[i] : PathTarget{}, v[i]);
            }
        }
    }
    void Field(const char* name, std::vector<TemplateRef>& v) override {
        if (const FieldValue* f = Take(name, FieldValue::Templates)) v = f->templates;
    }
    void Field(const char* name, std::vector<std::string>& v) override {
        if (const FieldValue* f = Take(name, FieldValue::Texts)) v = f->texts;
    }

    bool BeginRecords(const char* name, size_t& count) override {
        const FieldValue* f = Take(name, FieldValue::Records);
        if (!f) return false;
        // FieldRecords resizes the behaviour's list to this count before it visits the records.
        count = f->count;
        return true;
    }
    // No stack is needed here, as the records' fields follow their list entry in the order they
    // are visited.
    void BeginRecord(size_t) override {}
    void EndRecord() override {}
    void EndRecords() override {}

    // Entries left over mean that the behaviour showed fewer fields than were captured, which
    // counts as a mismatch too.
    bool Ok() const { return ok && next == values.size(); }

private:
    // Gives the next entry, or null when the field must keep its current value. An Absent entry
    // fits any kind and returns null without failing, so the behaviour's default stands. After the
    // first mismatch ok stays false and nothing more is handed out, since later entries could
    // belong to other fields.
    const FieldValue* Take(const char* name, FieldValue::Kind kind) {
        if (!ok || next >= values.size()) {
            ok = false;
            return nullptr;
        }
        const FieldValue& f = values[next++];
        // Equal pointers settle the usual case without comparing the text.
        if (f.name != name && std::strcmp(f.name, name) != 0) ok = false;
        if (f.kind != FieldValue::Absent && f.kind != kind) ok = false;
        return ok && f.kind != FieldValue::Absent ? &f : nullptr;
    }
    void Resolve(const std::optional<std::string>& path, const PathTarget& target, EntityRef& v) {
        // Cleared first: an authored null leaves the reference unset and is no error, while a path
        // that finds no entity fails the whole apply.
        v = {};
        if (!path) return;
        Entity* e = ResolveAuthoredPath(world, root, *path, true, target, scene);
        if (e) v.id = e->Id();
        else ok = false;
    }

    const std::vector<FieldValue>& values;
    World& world;
    Entity* root;
    const std::vector<Entity*>* scene;
    size_t next = 0;
    bool ok = true;
};

}  // namespace

std::vector<FieldValue> CaptureFields(Behaviour& filled, const json& fields) {
    FieldCapture capture(fields);
    filled.Fields(capture);
    // The move is spelled out because values is a member, which a plain return would copy.
    return std::move(capture.values);
}

// On false the behaviour may already be partly filled, since fields are set as they are visited.
bool ApplyConvertedFields(Behaviour& b, const std::vector<FieldValue>& values, World& world, Entity* root,
                          const std::vector<Entity*>* scene) {
    ConvertedFields reader(values, world, root, scene);
    b.Fields(reader);
    return reader.Ok();
}

Entity* ResolveAuthoredPath(World& world, Entity* root, const std::string& path, bool dotIsRoot,
                            const PathTarget& target, const std::vector<Entity*>* scene) {
    // An empty scene has no front entity to search before, so it falls through to the search by
    // path.
    if (scene && target.known && !scene->empty()) {
        // The index counts in creation order: 3 is the fourth entity made. In a scene of 10, -1
        // and 10 both give null.
        Entity* inScene = target.index >= 0 && size_t(target.index) < scene->size() ? (*scene)[target.index] : nullptr;
        if (!target.residentsFirst) return inScene;
        // Of the entities made before the scene only residents are left: a handful to look at.
        Entity* earlier = world.FindPathBefore(path, *scene->front());
        // An entity from before the scene wins over the scene's own when residentsFirst is set.
        return earlier ? earlier : inScene;
    }
    if (dotIsRoot && root && path == ".") return root;
    return ResolveEntityPath(world, root, path);
}
