#pragma once
// The behaviour classes that content files may name, each made by a factory.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Behaviour.h"

// One address per behaviour class: tells apart two classes that give the same type name.
template <class T>
inline const char kBehaviourClass = 0;

class BehaviourTypes {
public:
    using Factory = std::function<std::unique_ptr<Behaviour>()>;
    // The class behind each type name: two registries with the same classes read content alike.
    using Classes = std::map<std::string, const void*>;

    template <class T>
    void Add() {
        T probe;
        factories[probe.TypeName()] = [] { return std::make_unique<T>(); };
        classes[probe.TypeName()] = &kBehaviourClass<T>;
    }
    std::unique_ptr<Behaviour> Make(const std::string& type) const {
        auto it = factories.find(type);
        return it == factories.end() ? nullptr : it->second();
    }
    bool Has(const std::string& type) const { return factories.count(type) > 0; }
    const Classes& ClassesByName() const { return classes; }

private:
    std::map<std::string, Factory> factories;
    Classes classes;
};

// The behaviours of the engine itself (sounds, timed destroys, the map camera, ...); the
// game adds its own before it boots.
void RegisterPlatformBehaviours(BehaviourTypes& types);
