// One background thread for writes that only the newest matters of (a store's file): the
// main thread hands it a write and goes on; the thread runs one write at a time, in the
// order they came. A write handed while an earlier one still waits replaces it, so the
// newest always wins and an older one never runs after a newer one.
//
//   writer.hand([copy = values] { return writeFile(copy); }); // the frame: no file work
//   bool written = writer.wait(); // quit: returns once the newest write has run
//
// The thread starts with the first write and runs at a lower priority than the game's.
// Without threads (the browser) hand() runs the write at once. hand(), wait() and idle()
// are for one owning thread; the writes run on the writer's own thread.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class BackgroundWriter {
public:
    using Write = std::function<bool()>; // true when the write succeeded

    BackgroundWriter() = default;
    ~BackgroundWriter(); // runs the write still waiting, then stops the thread
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // The thread, ahead of the first write (which starts it otherwise), outside any frame.
    void start();
    void hand(Write write);
    // Waits until every write handed so far has run or been replaced; true when the newest
    // one succeeded (also when nothing was ever handed).
    bool wait();
    // Nothing waits or runs.
    bool idle();
    // The newest write has run and failed, and nothing newer was handed since.
    bool failed() const { return failed_.load(std::memory_order_acquire); }

    static const bool kThreaded; // false in the browser: writes run inside hand()

private:
    void run();

    std::mutex m_;
    std::condition_variable wake_, done_;
    Write pending_;
    uint64_t handed_ = 0, finished_ = 0; // numbers of the newest handed and finished writes
    bool newestOk_ = true, stopping_ = false;
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

} // namespace engine
