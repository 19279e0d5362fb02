#include "platform/jobs.h"

#include <algorithm>
#include <chrono>
#ifndef __EMSCRIPTEN__
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace platform::jobs {

namespace {

struct Queued {
    std::shared_ptr<State> state;
    std::function<void()> work;
};

// The jobs in flight, and every worker's queue. One lock: jobs are few and short to hand over.
struct Hub {
    std::mutex m;
    std::condition_variable work;     // a queue got work, or stopping (workers wait here)
    std::condition_variable finished; // a job finished (a deterministic delivery waits here)
    std::vector<std::shared_ptr<State>> tracked;
    std::deque<Queued> posted[2]; // wait for the next delivery point to go to the workers
    std::deque<Queued> queues[2];
    std::thread workers[2];
    bool stopping = false;
    bool deterministic = true;
    ~Hub() { // a process that never shut down: its workers still end before it does
        {
            std::lock_guard g(m);
            stopping = true;
            for (auto& s : tracked)
                s->cancelled = true;
        }
        work.notify_all();
        for (auto& w : workers)
            if (w.joinable()) w.join();
    }
};

Hub& hub() {
    static Hub h;
    return h;
}

void runOne(Queued& q) {
    if (!q.state->cancelled) q.work();
    finish(q.state);
}

#ifndef __EMSCRIPTEN__
void workerLoop(int lane) {
    // Background work: a worker woken by the frame must not take the frame's core from it.
    sched_param batch{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
    Hub& h = hub();
    std::unique_lock l(h.m);
    for (;;) {
        h.work.wait(l, [&] { return h.stopping || !h.queues[lane].empty(); });
        if (h.stopping) return;
        Queued q = std::move(h.queues[lane].front());
        h.queues[lane].pop_front();
        l.unlock();
        runOne(q);
        q = {};
        l.lock();
    }
}
#endif

// The engine's side: one late hook per engine runs the delivery point.
class Delivery final : public engine::System {
public:
    explicit Delivery(engine::Engine& e) : engine_(e) {
        deliverHook_ = e.addHook(engine::Stage::Late, [] { deliver(); });
        startHook_ = e.addHook(engine::Stage::AfterScene, [] { startPosted(); });
    }
    ~Delivery() override {
        engine_.removeHook(deliverHook_);
        engine_.removeHook(startHook_);
    }

private:
    engine::Engine& engine_;
    int deliverHook_ = 0, startHook_ = 0;
};

void ensureDelivery() {
    if (auto* e = engine::Engine::currentOrNull()) e->system<Delivery>();
}

bool waiting(const State& s) { return !s.cancelled && !s.finished; }

// Moves what was posted to the workers' queues (under the lock); true when anything moved.
bool releasePosted(Hub& h) {
    bool moved = false;
    for (int lane = 0; lane < 2; ++lane) {
        if (h.posted[lane].empty()) continue;
        for (auto& q : h.posted[lane])
            h.queues[lane].push_back(std::move(q));
        h.posted[lane].clear();
        moved = true;
#ifndef __EMSCRIPTEN__
        if (!h.workers[lane].joinable()) {
            h.stopping = false;
            h.workers[lane] = std::thread(workerLoop, lane);
        }
#endif
    }
    return moved;
}

} // namespace

void post(Lane lane, std::shared_ptr<State> state, std::function<void()> work) {
    ensureDelivery();
    Hub& h = hub();
    const int index = lane == Lane::Network ? 0 : 1;
    std::lock_guard g(h.m);
    h.tracked.push_back(state);
    h.posted[index].push_back({std::move(state), std::move(work)});
}

void track(std::shared_ptr<State> state) {
    ensureDelivery();
    Hub& h = hub();
    std::lock_guard g(h.m);
    h.tracked.push_back(std::move(state));
}

void finish(const std::shared_ptr<State>& state) {
    Hub& h = hub();
    {
        std::lock_guard g(h.m);
        state->finished = true;
    }
    h.finished.notify_all();
}

void deliver() {
    Hub& h = hub();
    bool started = false;
    std::chrono::steady_clock::duration waited{};
    std::vector<std::shared_ptr<State>> now;
    {
        std::unique_lock l(h.m);
        // Deterministic runs start what the frame posted here, then wait for it; real-time
        // runs start it while the frame is drawn (startPosted), off the frame's own work.
#ifdef __EMSCRIPTEN__
        started = releasePosted(h);
#else
        if (h.deterministic) started = releasePosted(h);
#endif
#ifdef __EMSCRIPTEN__
        // One thread: the queued work runs here, in order; fetches complete between frames.
        for (int lane = 0; lane < 2; ++lane)
            while (!h.queues[lane].empty()) {
                Queued q = std::move(h.queues[lane].front());
                h.queues[lane].pop_front();
                l.unlock();
                runOne(q);
                l.lock();
            }
#else
        const auto allDone = [&] {
            return std::none_of(h.tracked.begin(), h.tracked.end(),
                                [](const auto& s) { return waiting(*s); });
        };
        if (h.deterministic && !allDone()) {
            if (started) h.work.notify_all();
            started = false;
            const auto from = std::chrono::steady_clock::now();
            h.finished.wait(l, allDone);
            waited = std::chrono::steady_clock::now() - from;
        }
#endif
        if (!h.tracked.empty()) {
            std::vector<std::shared_ptr<State>> keep;
            for (auto& s : h.tracked) {
                if (s->cancelled) continue;
                if (s->finished) {
                    s->delivered = true;
                    now.push_back(std::move(s));
                } else {
                    keep.push_back(std::move(s));
                }
            }
            h.tracked = std::move(keep);
        }
    }
    // Woken once this thread is out of the lock, so a worker never waits for it.
    if (started) h.work.notify_all();
    // The work ran beside the frame, as it does in real time; only the wait is the stepping's.
    if (auto* e = engine::Engine::currentOrNull(); e && waited.count() > 0)
        e->addWaitMicros(std::chrono::duration<double, std::micro>(waited).count());
    // Outside the lock: a continuation may start jobs of its own.
    for (auto& s : now) {
        if (s->cancelled || !s->then) continue;
        auto then = std::move(s->then);
        s->then = nullptr;
        try {
            then();
        } catch (const std::exception& e) {
            engine::log::warn(std::string("Jobs : a continuation failed: ") + e.what());
        }
    }
}

void startPosted() {
    Hub& h = hub();
    bool started;
    {
        std::lock_guard g(h.m);
        started = releasePosted(h);
    }
    if (started) h.work.notify_all();
}

void failed(const char* what) { engine::log::warn(std::string("Jobs : a job failed: ") + what); }

void setDeterministic(bool on) {
    std::lock_guard g(hub().m);
    hub().deterministic = on;
}

bool deterministic() {
    std::lock_guard g(hub().m);
    return hub().deterministic;
}

size_t inFlight() {
    Hub& h = hub();
    std::lock_guard g(h.m);
    return static_cast<size_t>(std::count_if(h.tracked.begin(), h.tracked.end(),
                                             [](const auto& s) { return waiting(*s); }));
}

void shutdown() {
    Hub& h = hub();
    std::deque<Queued> dropped[2];
    {
        std::lock_guard g(h.m);
        h.stopping = true;
        for (int lane = 0; lane < 2; ++lane) {
            dropped[lane].swap(h.queues[lane]);
            h.posted[lane].clear();
        }
        for (auto& s : h.tracked)
            s->cancelled = true;
        h.tracked.clear();
    }
    h.work.notify_all();
    h.finished.notify_all();
    for (auto& w : h.workers)
        if (w.joinable()) w.join();
    std::lock_guard g(h.m);
    h.stopping = false;
}

} // namespace platform::jobs
