#include "platform/jobs.h"

#include <algorithm>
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
    std::condition_variable changed; // a job finished, or a queue got work, or stopping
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
        changed.notify_all();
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
    Hub& h = hub();
    std::unique_lock l(h.m);
    for (;;) {
        h.changed.wait(l, [&] { return h.stopping || !h.queues[lane].empty(); });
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
        hook_ = e.addHook(engine::Stage::Late, [] { deliver(); });
    }
    ~Delivery() override { engine_.removeHook(hook_); }

private:
    engine::Engine& engine_;
    int hook_ = 0;
};

void ensureDelivery() {
    if (auto* e = engine::Engine::currentOrNull()) e->system<Delivery>();
}

bool waiting(const State& s) { return !s.cancelled && !s.finished; }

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
    h.changed.notify_all();
}

void deliver() {
    Hub& h = hub();
    // What the frame posted goes to the workers now, after the frame's own work: a worker
    // waking, allocating and faulting in pages never competes with the frame it came from.
    {
        std::lock_guard g(h.m);
        for (int lane = 0; lane < 2; ++lane) {
            for (auto& q : h.posted[lane])
                h.queues[lane].push_back(std::move(q));
            h.posted[lane].clear();
#ifndef __EMSCRIPTEN__
            if (!h.queues[lane].empty() && !h.workers[lane].joinable()) {
                h.stopping = false;
                h.workers[lane] = std::thread(workerLoop, lane);
            }
#endif
        }
    }
    h.changed.notify_all();
#ifdef __EMSCRIPTEN__
    // One thread: the queued work runs here, in order; fetches complete between frames.
    for (int lane = 0; lane < 2; ++lane) {
        while (true) {
            Queued q;
            {
                std::lock_guard g(h.m);
                if (h.queues[lane].empty()) break;
                q = std::move(h.queues[lane].front());
                h.queues[lane].pop_front();
            }
            runOne(q);
        }
    }
#endif
    std::unique_lock l(h.m);
#ifndef __EMSCRIPTEN__
    if (h.deterministic)
        h.changed.wait(l, [&] {
            return std::none_of(h.tracked.begin(), h.tracked.end(),
                                [](const auto& s) { return waiting(*s); });
        });
#endif
    std::vector<std::shared_ptr<State>> keep, now;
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
    l.unlock();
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
    h.changed.notify_all();
    for (auto& w : h.workers)
        if (w.joinable()) w.join();
    std::lock_guard g(h.m);
    h.stopping = false;
}

} // namespace platform::jobs
