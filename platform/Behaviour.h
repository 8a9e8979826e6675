#pragma once
// A behaviour is the game's code attached to an entity. The engine calls it back in this order
// over its life: Awake (created), OnEnable (becomes active), Start (once, before its first
// frame tick), Update (frame tick), FixedUpdate (physics tick), OnTriggerEnter,
// OnCollisionEnter, OnDisable (becomes inactive), OnDestroy, and, app-wide,
// OnApplicationPause and OnApplicationQuit. See Game.h for the order within one frame.

#include <functional>
#include <string>
#include <vector>

#include "platform/Fields.h"

class Entity;
class Game;

// How long a stepwise routine waits before its next step.
struct Wait {
    enum Kind { Seconds, RealSeconds, Frame, Done };
    Kind kind = Done;
    float amount = 0;

    static Wait ForSeconds(float s) { return {Seconds, s}; }        // scaled game time
    static Wait ForRealSeconds(float s) { return {RealSeconds, s}; }  // unscaled
    static Wait NextFrame() { return {Frame, 0}; }
    static Wait Finish() { return {Done, 0}; }
};

// A routine is a step function called again each time its previous wait is over.
using RoutineStep = std::function<Wait()>;

class Behaviour {
public:
    virtual ~Behaviour() = default;

    virtual const char* TypeName() const = 0;
    // Authored and state fields, in declaration order.
    virtual void Fields(FieldVisitor& v) { (void)v; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter(Entity& other) { (void)other; }
    virtual void OnCollisionEnter(Entity& other) { (void)other; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}

    Entity& GetEntity() const { return *entity; }
    Game& GetGame() const { return *game; }

    // Enabled behaviours of active entities get ticks. Changing it calls OnEnable/OnDisable.
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool on);
    bool IsActiveAndEnabled() const;

    // Delayed calls of a method registered by name, in scaled game time.
    void Invoke(const std::string& method, float delay);
    void CancelInvoke(const std::string& method);
    void CancelInvoke();
    bool IsInvoking(const std::string& method) const;

    void StartRoutine(RoutineStep step);
    void StopAllRoutines();

    // Methods that buttons and delayed calls may reach by name.
    bool HasMethod(const std::string& name) const;
    bool CallMethod(const std::string& name);
    bool CallMethodInt(const std::string& name, int arg);
    bool CallMethodEntity(const std::string& name, Entity* arg);

protected:
    void Method(std::string name, std::function<void()> fn);
    void MethodInt(std::string name, std::function<void(int)> fn);
    void MethodEntity(std::string name, std::function<void(Entity*)> fn);  // an authored entity

private:
    friend class World;
    friend class Game;

    struct NamedMethod {
        std::string name;
        std::function<void()> fn;
        std::function<void(int)> fnInt;
        std::function<void(Entity*)> fnEntity;
    };

    NamedMethod& AddMethod(std::string&& name);

    Entity* entity = nullptr;
    Game* game = nullptr;
    int slot = 0;  // position among its entity's behaviours
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    std::vector<NamedMethod> methods;
};
