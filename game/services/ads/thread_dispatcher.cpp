/*
 * Carries work from other threads to the main thread through one static queue guarded by a mutex.
 * Initialize creates the component whose lateUpdate drains it. The queue belongs to the class and
 * not to that object, so actions queued earlier simply wait for the first drain.
 */
#include "game/services/ads/thread_dispatcher.h"

#include <exception>

#include "engine/core/log.h"
#include "platform/sim_thread.h"

namespace game {

std::mutex ThreadDispatcher::lock_;
std::deque<ThreadDispatcher::Action> ThreadDispatcher::adEventsQueue;
// Lets Drain skip the lock on frames without work. It is written only while lock_ is held,
// together with the queue change it describes.
std::atomic<bool> ThreadDispatcher::adEventsQueueEmpty{true};

void ThreadDispatcher::Initialize() {
    // A new engine (a new run, or the next test) gets its own dispatcher object.
    if (isInitialized && instance_) return;
    isInitialized = true;
    auto& e = engine::Engine::current();
    auto& object = e.createObject("Thread Dispatcher");
    instance_ = &object.addComponent<ThreadDispatcher>();
    e.dontDestroyOnLoad(object);
}

void ThreadDispatcher::Enqueue(Action action) {
    std::lock_guard g(lock_);
    adEventsQueue.push_back(std::move(action));
    adEventsQueueEmpty.store(false, std::memory_order_release);
}

void ThreadDispatcher::Drain() {
    // This has to come before the flag test, or callbacks due now would wait for the next frame.
    if (auto* e = engine::Engine::currentOrNull())
        platform::frameSync::deliverDue(e->time().unscaledTime);
    // An action queued just after this read is not lost; the next drain takes it.
    if (adEventsQueueEmpty.load(std::memory_order_acquire)) return;
    std::deque<Action> batch;
    {
        std::lock_guard g(lock_);
        batch.swap(adEventsQueue);
        adEventsQueueEmpty.store(true, std::memory_order_release);
    }
    for (auto& action : batch) {
        try {
            // An empty std::function would throw when called, so it is skipped.
            if (action) action();
        } catch (const std::exception& ex) {
            engine::log::warn(std::string("Dispatcher : ") + ex.what());
        } catch (...) {
            engine::log::warn("Dispatcher : unknown failure");
        }
    }
}

size_t ThreadDispatcher::Pending() {
    std::lock_guard g(lock_);
    return adEventsQueue.size();
}

void ThreadDispatcher::Clear() {
    std::lock_guard g(lock_);
    adEventsQueue.clear();
    adEventsQueueEmpty.store(true, std::memory_order_release);
}

SALON_REFLECT(ThreadDispatcher, r) {
    r.staticField("isInitialized", &ThreadDispatcher::isInitialized);
    r.order(1000); // drains after the other late updates of the frame
}

} // namespace game
