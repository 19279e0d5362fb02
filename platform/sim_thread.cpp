#include "platform/sim_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace platform {

#ifdef __EMSCRIPTEN__
// The browser build has one thread: the due jobs run on the caller, in the same order and
// at the same point of the frame as on a worker the caller waits for.
SimThread::SimThread(std::string name) : name_(std::move(name)) { frameSync::add(this); }

SimThread::~SimThread() {
    frameSync::remove(this);
    std::lock_guard g(m_);
    stop_ = true;
}

void SimThread::deliverDue(double now) {
    std::unique_lock l(m_);
    while (!stop_ && !jobs_.empty() && jobs_.begin()->first.first <= now) {
        auto job = std::move(jobs_.begin()->second);
        jobs_.erase(jobs_.begin());
        l.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            engine::log::warn(name_ + ": job failed: " + e.what());
        }
        l.lock();
    }
}
#else
SimThread::SimThread(std::string name) : name_(std::move(name)) {
    thread_ = std::thread([this] { run(); });
    frameSync::add(this);
}

SimThread::~SimThread() {
    frameSync::remove(this);
    {
        std::lock_guard g(m_);
        stop_ = true;
    }
    wake_.notify_all();
    served_.notify_all();
    thread_.join();
}
#endif

void SimThread::post(double due, std::function<void()> job) {
    std::lock_guard g(m_);
    jobs_.emplace(std::make_pair(due, seq_++), std::move(job));
}

#ifndef __EMSCRIPTEN__
void SimThread::deliverDue(double now) {
    std::unique_lock l(m_);
    // Nothing due: no need to wake the thread (most frames). Jobs the thread posts for
    // itself while running are handled in the same pass below.
    if (stop_ || jobs_.empty() || jobs_.begin()->first.first > now) return;
    target_ = now;
    uint64_t ticket = ++requested_;
    wake_.notify_one();
    const auto from = std::chrono::steady_clock::now();
    served_.wait(l, [&] { return done_ >= ticket || stop_; });
    // The simulated device's own work, which a real SDK does beside the frame: the frame
    // waits for it only so that runs repeat, and the wait is not the frame's cost.
    if (auto* e = engine::Engine::currentOrNull())
        e->addWaitMicros(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - from)
                .count());
}
#endif

size_t SimThread::pending() const {
    std::lock_guard g(m_);
    return jobs_.size();
}

#ifndef __EMSCRIPTEN__
void SimThread::run() {
    std::unique_lock l(m_);
    for (;;) {
        wake_.wait(l, [&] { return stop_ || requested_ != done_; });
        if (stop_) return;
        uint64_t ticket = requested_;
        double now = target_;
        while (!jobs_.empty() && jobs_.begin()->first.first <= now) {
            auto job = std::move(jobs_.begin()->second);
            jobs_.erase(jobs_.begin());
            l.unlock();
            try {
                job();
            } catch (const std::exception& e) {
                engine::log::warn(name_ + ": job failed: " + e.what());
            }
            l.lock();
            if (stop_) return;
        }
        done_ = ticket;
        served_.notify_all();
    }
}
#endif

double frameNow() {
    auto* e = engine::Engine::currentOrNull();
    return e ? e->time().unscaledTime : 0.0;
}

namespace frameSync {
namespace {
// Never destroyed: workers owned by other statics unregister during exit, after this file's
// statics would otherwise be gone.
std::mutex& lock() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<SimThread*>& threads() {
    static auto* t = new std::vector<SimThread*>;
    return *t;
}
std::atomic<int> registered{0};
} // namespace

void add(SimThread* t) {
    std::lock_guard g(lock());
    threads().push_back(t);
    registered.store(static_cast<int>(threads().size()), std::memory_order_release);
}

void remove(SimThread* t) {
    std::lock_guard g(lock());
    auto& v = threads();
    v.erase(std::remove(v.begin(), v.end(), t), v.end());
    registered.store(static_cast<int>(v.size()), std::memory_order_release);
}

void deliverDue(double now) {
    if (registered.load(std::memory_order_acquire) == 0) return;
    std::lock_guard g(lock());
    for (auto* t : threads())
        t->deliverDue(now);
}

} // namespace frameSync
} // namespace platform
