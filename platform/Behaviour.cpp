/*
 * Connects a behaviour to its entity, the game's scheduler and a table of methods callable by
 * name. Subclasses fill the table through the three registering methods; buttons and delayed calls
 * then look names up in it, first match first. Timers and routines are held by the scheduler,
 * which gets this object as their owner. The entity and game pointers must be set before most
 * calls here, as few check them.
 */
#include "platform/Behaviour.h"

#include "platform/Entity.h"
#include "platform/Game.h"

void Behaviour::SetEnabled(bool on) {
    if (enabled == on) {
        return;
    }
    enabled = on;
    entity->GetWorld().Changed();
    // Before Awake, or under an inactive entity, only the flag changes and no callback runs.
    if (!awoken || !entity->ActiveInHierarchy()) {
        return;
    }
    if (on) {
        OnEnable();
    } else {
        OnDisable();
    }
}

bool Behaviour::IsActiveAndEnabled() const { return enabled && entity && entity->ActiveInHierarchy(); }

void Behaviour::Invoke(const std::string& method, float delay) {
    // Checked now, so that an unknown name is logged at the request and never reaches the
    // scheduler.
    if (!HasMethod(method)) {
        game->log.Error(std::string(TypeName()) + ": no method '" + method + "' to call later");
        return;
    }
    game->scheduler.Invoke(*this, method, delay, game->time);
}

void Behaviour::CancelInvoke(const std::string& method) { game->scheduler.Cancel(*this, method); }

void Behaviour::CancelInvoke() { game->scheduler.Cancel(*this, ""); }

bool Behaviour::IsInvoking(const std::string& method) const { return game->scheduler.IsInvoking(*this, method); }

void Behaviour::StartRoutine(RoutineStep step) { game->scheduler.StartRoutine(*this, std::move(step), game->time); }

void Behaviour::StopAllRoutines() { game->scheduler.StopRoutines(*this); }

bool Behaviour::HasMethod(const std::string& name) const {
    for (const NamedMethod& m : methods) {
        if (m.name == name) {
            return true;
        }
    }
    return false;
}

bool Behaviour::CallMethod(const std::string& name) {
    for (const NamedMethod& m : methods) {
        if (m.name == name) {
            if (m.fn) {
                m.fn();
            } else if (m.fnInt) {
                m.fnInt(0);
            } else {
                // An entry holds one of the three kinds, so this one takes an entity; with none to
                // give, it gets null, as an integer method gets 0.
                m.fnEntity(nullptr);
            }
            return true;
        }
    }
    return false;
}

// The argument reaches only an integer method; a plain one runs without it.
bool Behaviour::CallMethodInt(const std::string& name, int arg) {
    for (const NamedMethod& m : methods) {
        if (m.name == name) {
            if (m.fnInt) {
                m.fnInt(arg);
            } else if (m.fn) {
                m.fn();
            } else {
                m.fnEntity(nullptr);
            }
            return true;
        }
    }
    return false;
}

// Behaviours register their methods as they are made, every instance on every scene load: room
// for a typical table at once, and the names and functions moved in, not copied.
Behaviour::NamedMethod& Behaviour::AddMethod(std::string&& name) {
    if (methods.empty()) methods.reserve(8);
    NamedMethod& m = methods.emplace_back();
    m.name = std::move(name);
    // The reference holds only until the table next grows, so callers fill in the function at
    // once.
    return m;
}

void Behaviour::Method(std::string name, std::function<void()> fn) { AddMethod(std::move(name)).fn = std::move(fn); }

void Behaviour::MethodInt(std::string name, std::function<void(int)> fn) {
    AddMethod(std::move(name)).fnInt = std::move(fn);
}

void Behaviour::MethodEntity(std::string name, std::function<void(Entity*)> fn) {
    AddMethod(std::move(name)).fnEntity = std::move(fn);
}

bool Behaviour::CallMethodEntity(const std::string& name, Entity* arg) {
    for (const NamedMethod& m : methods) {
        // Unlike the other calls, this passes over a same-named entry of another kind and keeps
        // looking.
        if (m.name == name && m.fnEntity) {
            m.fnEntity(arg);
            return true;
        }
    }
    return false;
}
