/*
 * Holds delayed calls, routines and timed destroys, and works through them in that order in Run.
 * Calls and routines keep an entity id and a slot instead of a Behaviour pointer, and Run resolves
 * these just before use, so work for an entity that has gone is dropped. Scaled game time drives
 * calls and destroys, while a routine can also wait for real time or for the next frame.
 */
#include "platform/Scheduler.h"

#include <algorithm>

#include "platform/World.h"

Scheduler::Target Scheduler::TargetOf(const Behaviour& b) {
    Target t;
    t.entity = b.GetEntity().Id();
    // The slot is the behaviour's position on its entity.
    const auto& list = b.GetEntity().Behaviours();
    for (size_t i = 0; i < list.size(); i++) {
        if (list[i].get() == &b) {
            t.slot = static_cast<int>(i);
        }
    }
    return t;
}

// Null when the entity is missing or dying, or has too few behaviours for the slot. The slot is a
// position, so an entity's behaviours must keep their order while entries refer to them.
Behaviour* Scheduler::Resolve(World& world, const Target& t) {
    Entity* e = world.Get(t.entity);
    if (!e || e->IsDying() || t.slot >= static_cast<int>(e->Behaviours().size())) {
        return nullptr;
    }
    return e->Behaviours()[t.slot].get();
}

// A negative delay counts as zero. Even then the call waits a frame: scheduled in frame 10, it
// fails the frame test in Run until frame 11.
void Scheduler::Invoke(Behaviour& b, const std::string& method, float delay, const Time& time) {
    calls.push_back({TargetOf(b), method, time.time + std::max(0.0f, delay), time.frameCount, nextSeq++});
}

void Scheduler::Cancel(const Behaviour& b, const std::string& method) {
    Target t = TargetOf(b);
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [&](const Call& c) { return Same(c.target, t) && (method.empty() || c.method == method); }),
                calls.end());
}

bool Scheduler::IsInvoking(const Behaviour& b, const std::string& method) const {
    Target t = TargetOf(b);
    for (const Call& c : calls) {
        if (Same(c.target, t) && (method.empty() || c.method == method)) {
            return true;
        }
    }
    return false;
}

void Scheduler::StartRoutine(Behaviour& b, RoutineStep step, const Time& time) {
    Routine r;
    r.target = TargetOf(b);
    r.step = std::move(step);
    r.wait = Wait::NextFrame();
    r.startedScaled = time.time;
    r.startedReal = time.unscaledTime;
    r.frame = time.frameCount - 1;  // the first step runs in this frame's pass
    routines.push_back(std::move(r));
}

void Scheduler::StopRoutines(const Behaviour& b) {
    Target t = TargetOf(b);
    for (Routine& r : routines) {
        if (Same(r.target, t)) {
            // Marked instead of erased, since a step may call this while Run is walking the list;
            // Run erases it at the end.
            r.stopped = true;
        }
    }
}

void Scheduler::DestroyLater(EntityId id, float delay, const Time& time) {
    destroys.push_back({id, time.time + std::max(0.0f, delay)});
}

void Scheduler::Run(World& world, const Time& time) {
    // Delayed calls. Calls scheduled while these run wait for a later frame.
    std::vector<Call> due;
    // Due calls move to a list of their own first, because a called method may add to or erase
    // from calls and invalidate the iterator.
    for (auto it = calls.begin(); it != calls.end();) {
        if (it->frame < time.frameCount && it->due <= time.time) {
            due.push_back(std::move(*it));
            it = calls.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const Call& a, const Call& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (const Call& c : due) {
        if (Behaviour* b = Resolve(world, c.target)) {
            b->CallMethod(c.method);
        }
    }

    // Routines: a routine stops with its entity's activity, as it does on the device.
    size_t count = routines.size();
    // Routines started by the calls above lie within count and can step this frame; those started
    // by a step wait for the next Run.
    for (size_t i = 0; i < count; i++) {
        Routine& r = routines[i];
        Behaviour* b = r.stopped ? nullptr : Resolve(world, r.target);
        if (!b || !b->GetEntity().ActiveInHierarchy()) {
            r.stopped = true;
            continue;
        }
        bool ready = false;
        switch (r.wait.kind) {
            // Waits count from the frame of the last step: a wait of 1 second set at 2.0, with
            // frames at 2.98 and 3.02, ends at 3.02, and the next one counts from there.
            case Wait::Seconds: ready = time.time - r.startedScaled >= r.wait.amount; break;
            case Wait::RealSeconds: ready = time.unscaledTime - r.startedReal >= r.wait.amount; break;
            case Wait::Frame: ready = time.frameCount > r.frame; break;
            case Wait::Done: ready = false; r.stopped = true; break;
        }
        if (!ready) {
            continue;
        }
        RoutineStep step = r.step;  // the step may start routines and grow the list
        Wait next = step();
        // Looked up again because the step may have made the list reallocate, which leaves r
        // dangling. The stopped flag is not reset, so a StopRoutines call inside the step still
        // holds.
        Routine& again = routines[i];
        again.wait = next;
        again.startedScaled = time.time;
        again.startedReal = time.unscaledTime;
        again.frame = time.frameCount;
        if (next.kind == Wait::Done) {
            again.stopped = true;
        }
    }
    routines.erase(std::remove_if(routines.begin(), routines.end(), [](const Routine& r) { return r.stopped; }),
                   routines.end());

    for (auto it = destroys.begin(); it != destroys.end();) {
        if (it->due <= time.time) {
            if (Entity* e = world.Get(it->entity)) {
                world.Destroy(*e);
            }
            it = destroys.erase(it);
        } else {
            ++it;
        }
    }
}

void Scheduler::Clear() {
    calls.clear();
    routines.clear();
    destroys.clear();
}
