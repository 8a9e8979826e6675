#pragma once
// Named fields of a behaviour, in declaration order. One visitor reads authored values from
// content files, another prints a behaviour's state for the runner and the tests.

#include <string>
#include <vector>

#include "platform/Components.h"

struct EntityDesc;

// A reference to another entity of the scene (authored as a path, see Content.h).
struct EntityRef {
    EntityId id;
    bool IsSet() const { return id.IsSet(); }
};

// A template to spawn copies of (authored by name).
struct TemplateRef {
    std::string name;
    const EntityDesc* desc = nullptr;
    bool IsSet() const { return desc != nullptr; }
};

// A shared material of the game (authored by name).
struct MaterialRef {
    int index = -1;
    bool IsSet() const { return index >= 0; }
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Field(const char* name, bool& v) = 0;
    virtual void Field(const char* name, int& v) = 0;
    virtual void Field(const char* name, float& v) = 0;
    virtual void Field(const char* name, std::string& v) = 0;
    virtual void Field(const char* name, Vec3& v) = 0;
    virtual void Field(const char* name, Color& v) = 0;
    virtual void Field(const char* name, EntityRef& v) = 0;
    virtual void Field(const char* name, TemplateRef& v) = 0;
    virtual void Field(const char* name, MaterialRef& v) = 0;
    virtual void Field(const char* name, std::vector<int>& v) = 0;
    virtual void Field(const char* name, std::vector<float>& v) = 0;
    virtual void Field(const char* name, std::vector<Color>& v) = 0;
    virtual void Field(const char* name, std::vector<EntityRef>& v) = 0;
    virtual void Field(const char* name, std::vector<TemplateRef>& v) = 0;
    virtual void Field(const char* name, std::vector<std::string>& v) { (void)name, (void)v; }

    // A number that must lie in [lo, hi] because the code converts or indexes with it: a
    // reader of authored values refuses others, any other visitor sees a plain field.
    virtual void Field(const char* name, int& v, int lo, int hi) { Field(name, v); }
    virtual void Field(const char* name, float& v, float lo, float hi) { Field(name, v); }

    // Lists of records (a struct with its own Fields(FieldVisitor&)). BeginRecords gets the
    // current length and may change it (a reader sets the authored length).
    virtual bool BeginRecords(const char* name, size_t& count) = 0;
    virtual void BeginRecord(size_t index) = 0;
    virtual void EndRecord() = 0;
    virtual void EndRecords() = 0;
};

template <class T>
void FieldRecords(FieldVisitor& v, const char* name, std::vector<T>& list) {
    size_t count = list.size();
    if (!v.BeginRecords(name, count)) {
        return;
    }
    list.resize(count);
    for (size_t i = 0; i < count; i++) {
        v.BeginRecord(i);
        list[i].Fields(v);
        v.EndRecord();
    }
    v.EndRecords();
}
