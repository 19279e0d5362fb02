/*
 * Runs handed writes on one thread, with a single pending slot guarded by m_ along with the
 * counters. hand() fills the slot and wakes run(), which empties it, runs the write unlocked and
 * reports back through done_; wait() and idle() compare the two counters.
 */
#include "engine/core/background_writer.h"

#ifndef __EMSCRIPTEN__
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
const bool BackgroundWriter::kThreaded = false;
#else
const bool BackgroundWriter::kThreaded = true;
#endif

BackgroundWriter::~BackgroundWriter() {
    {
        // Set under the lock so run() cannot miss the wake-up between testing its condition and
        // going to sleep.
        std::lock_guard g(m_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void BackgroundWriter::start() {
    if (!kThreaded) return;
    std::lock_guard g(m_);
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

void BackgroundWriter::hand(Write write) {
    if (!kThreaded) {
        const bool ok = write();
        std::lock_guard g(m_);
        finished_ = ++handed_;
        newestOk_ = ok;
        failed_.store(!ok, std::memory_order_release);
        return;
    }
    {
        std::lock_guard g(m_);
        pending_ = std::move(write); // an older write still waiting is dropped
        ++handed_;
        failed_.store(false, std::memory_order_release);
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

bool BackgroundWriter::wait() {
    std::unique_lock l(m_);
    done_.wait(l, [&] { return finished_ == handed_; });
    return newestOk_;
}

bool BackgroundWriter::idle() {
    std::lock_guard g(m_);
    return finished_ == handed_;
}

void BackgroundWriter::run() {
#ifndef __EMSCRIPTEN__
    // Background work: woken by a frame, it must not take the frame's core from it.
    sched_param batch{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
#endif
    std::unique_lock l(m_);
    for (;;) {
        wake_.wait(l, [&] { return pending_ || stopping_; });
        if (!pending_) return; // stopping, with nothing left to write
        Write write = std::move(pending_);
        pending_ = nullptr;
        // Read while the lock is held, so it numbers the write just taken. If writes 2 and 3 are
        // handed while 1 runs, finished_ becomes 1 against handed_ 3, the result of 1 is ignored,
        // and the next round takes 3 and sets finished_ to 3.
        const uint64_t number = handed_;
        l.unlock();
        const bool ok = write();
        write = nullptr;
        l.lock();
        finished_ = number;
        if (finished_ == handed_) {
            newestOk_ = ok;
            failed_.store(!ok, std::memory_order_release);
        }
        done_.notify_all();
    }
}

} // namespace engine
