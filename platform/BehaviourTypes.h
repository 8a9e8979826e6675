#pragma once
// The behaviour classes that content files may name, each made by a factory.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Behaviour.h"

class BehaviourTypes {
public:
    using Factory = std::function<std::unique_ptr<Behaviour>()>;

    template <class T>
    void Add() {
        T probe;
        factories[probe.TypeName()] = [] { return std::make_unique<T>(); };
    }
    std::unique_ptr<Behaviour> Make(const std::string& type) const {
        auto it = factories.find(type);
        return it == factories.end() ? nullptr : it->second();
    }
    bool Has(const std::string& type) const { return factories.count(type) > 0; }

private:
    std::map<std::string, Factory> factories;
};

// The behaviours of the engine itself (sounds, timed destroys, the map camera, ...); the
// game adds its own before it boots.
void RegisterPlatformBehaviours(BehaviourTypes& types);
