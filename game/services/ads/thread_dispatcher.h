// The main-thread queue: ad SDK callbacks arrive on the SDKs' threads and only enqueue an
// action here; the dispatcher runs the actions on the main thread once per frame, after the
// update stage, in arrival order. Before each drain the simulated SDK threads deliver every
// callback due by the frame's time, so stepped runs are deterministic.
#pragma once
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

#include "engine/core/engine.h"

namespace game {

class ThreadDispatcher : public engine::Component {
    SALON_COMPONENT(ThreadDispatcher)
public:
    using Action = std::function<void()>;

    // Once per run: a hidden "Thread Dispatcher" object that survives scene loads.
    static void Initialize();
    static void Enqueue(Action action); // any thread
    // The per-frame drain. Actions are taken out under the lock and run outside it, so an
    // action may enqueue (that one runs at the next drain); a failing one is logged
    // "Dispatcher : <message>" and the rest still run.
    static void Drain();
    static size_t Pending();
    static void Clear(); // drops queued actions (tests, a new run)

    static inline bool isInitialized = false;

    void lateUpdate() override { Drain(); }

private:
    static std::mutex lock_;
    static std::deque<Action> adEventsQueue;
    static std::atomic<bool> adEventsQueueEmpty;
    static inline engine::Ref<ThreadDispatcher> instance_;
};

// Wraps main-thread work on an adapter or service component as an SDK listener: on the SDK's
// thread it only enqueues; on the main thread `fn(component, args...)` runs if the component
// still exists.
template <class C, class Fn> auto onMainThread(C* component, Fn fn) {
    return [ref = engine::Ref<C>(component), fn](auto... args) {
        ThreadDispatcher::Enqueue([ref, fn, args...] {
            if (C* c = ref.get()) fn(*c, args...);
        });
    };
}

} // namespace game
