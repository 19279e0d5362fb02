// A worker thread that runs timed jobs on the frame loop's clock.
//
// Simulated services (the ad SDKs, the file source of remote configuration) post jobs with a
// due time. Once per frame, before the main-thread queue drains, the frame loop calls
// frameSync::deliverDue(now): every registered worker runs all its jobs due by `now`, in due
// order, on its own thread, and only then lets the main thread go on. Stepped runs are thus
// deterministic while the callbacks still cross threads, as a real SDK's do. The main
// thread's wait is reported to the engine as a wait (Engine::addWaitMicros): it is the
// simulated device's work, which a real SDK does beside the frame.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace platform {

class SimThread {
public:
    explicit SimThread(std::string name);
    ~SimThread(); // stops the thread; jobs not yet due are dropped
    SimThread(const SimThread&) = delete;
    SimThread& operator=(const SimThread&) = delete;

    // Thread-safe. Jobs with equal due times run in posting order.
    void post(double due, std::function<void()> job);
    // Returns once every job due by `now` has run (jobs posted meanwhile by those jobs too).
    void deliverDue(double now);
    size_t pending() const;
    const std::string& name() const { return name_; }

private:
    void run();
    std::string name_;
    mutable std::mutex m_;
    std::condition_variable wake_, served_;
    std::multimap<std::pair<double, uint64_t>, std::function<void()>> jobs_;
    uint64_t seq_ = 0, requested_ = 0, done_ = 0;
    double target_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

// The clock simulated services measure their delays on: the running engine's unscaled time
// (0 when no engine runs). Main thread only.
double frameNow();

namespace frameSync {
void add(SimThread* t);
void remove(SimThread* t);
// Runs every registered worker's due jobs; cheap when none is registered.
void deliverDue(double now);
} // namespace frameSync

} // namespace platform
