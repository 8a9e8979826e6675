#pragma once
// Delayed calls by method name, stepwise routines and timed destroys.
// A call is due at the first frame, after the one that scheduled it, whose scaled game time
// has reached the due time; due calls run in due-time order, ties in scheduling order.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Components.h"
#include "platform/Time.h"

class World;

class Scheduler {
public:
    void Invoke(Behaviour& b, const std::string& method, float delay, const Time& time);
    void Cancel(const Behaviour& b, const std::string& method);  // empty method: all of b's
    bool IsInvoking(const Behaviour& b, const std::string& method) const;

    void StartRoutine(Behaviour& b, RoutineStep step, const Time& time);
    void StopRoutines(const Behaviour& b);

    void DestroyLater(EntityId id, float delay, const Time& time);

    // Runs what is due this frame.
    void Run(World& world, const Time& time);
    void Clear();

private:
    struct Target {
        EntityId entity;
        int slot = 0;
    };
    struct Call {
        Target target;
        std::string method;
        double due = 0;
        int64_t frame = 0;
        uint64_t seq = 0;
    };
    struct Routine {
        Target target;
        RoutineStep step;
        Wait wait;
        double startedScaled = 0;
        double startedReal = 0;
        int64_t frame = 0;
        bool stopped = false;
    };
    struct TimedDestroy {
        EntityId entity;
        double due = 0;
    };

    static Target TargetOf(const Behaviour& b);
    static Behaviour* Resolve(World& world, const Target& t);
    static bool Same(const Target& a, const Target& b) { return a.entity == b.entity && a.slot == b.slot; }

    std::vector<Call> calls;
    std::vector<Routine> routines;
    std::vector<TimedDestroy> destroys;
    uint64_t nextSeq = 0;
};
