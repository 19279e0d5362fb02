// Work off the main thread, handed back on it.
//
//   platform::Job<Picture> job = platform::runJob(platform::Lane::Files, [bytes] {
//       return decode(bytes);
//   });
//   co_await engine::waitUntil([&] { return job.done(); });
//   show(job.result());
//
// Each lane is one worker thread (network requests; file and picture work), of a lower
// priority than the game's; a lane's jobs run in the order they came. Jobs start while the
// frame that posted them is drawn (a render hook of the running engine), so a worker never
// competes with the frame's own work, and finished jobs reach the main thread at the frame's
// delivery point (a late hook): done() turns true there, never in between. In deterministic
// runs (headless and tests) the delivery point starts what the frame posted and waits for
// every job in flight, so a job started in one frame is done in the next whatever the
// machine's speed; work that waits on the outside (a request) must therefore end within its
// own time-out. That wait is the stepping's, not the frame's: it is left out of the frame's
// measured cost (Engine::addWaitMicros), as a real-time frame never waits. Dropping or cancelling a Job throws its result away; work that takes long
// asks cancelled() to stop early. The browser has no worker threads: there the work runs on
// the main thread at the delivery point, and outside completions (fetch) arrive between
// frames.
#pragma once
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace platform {

enum class Lane { Network, Files };

namespace jobs {

// What the delivery point and the workers share about one job. Thread-safe.
struct State {
    virtual ~State() = default;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false}; // the work is over (set through finish())
    bool delivered = false;            // main thread: the owner may read the result
    std::function<void()> then;        // main thread: runs once at delivery, unless cancelled
};

// Queues `work` on the lane; it runs unless the job was cancelled first, then finishes it.
void post(Lane lane, std::shared_ptr<State> state, std::function<void()> work);
// For completions that come from elsewhere (fetch): tracks the job until finish(state).
void track(std::shared_ptr<State> state);
void finish(const std::shared_ptr<State>& state); // any thread
void failed(const char* what);                    // logs a job that threw

// The delivery point: marks finished jobs delivered; deterministic runs first start the
// jobs posted since the last one and wait for all in flight. startPosted() hands the posted
// jobs to the workers. The engine's late and render hooks call them each frame; code
// without a running engine (platform tests) calls them itself.
void deliver();
void startPosted();
// Deterministic runs wait at each delivery point (headless, tests: on by default).
void setDeterministic(bool on);
bool deterministic();
size_t inFlight();
// Stops the workers (jobs not yet run are dropped, as cancelled) and forgets every job.
void shutdown();

} // namespace jobs

// The owner's side of a job with a result of type R. Move-only; dropping it cancels.
template <class R> class Job {
public:
    struct State final : jobs::State {
        std::optional<R> result;
    };

    Job() = default;
    explicit Job(std::shared_ptr<State> s) : s_(std::move(s)) {}
    Job(Job&&) noexcept = default;
    Job& operator=(Job&& o) noexcept {
        if (this != &o) {
            cancel();
            s_ = std::move(o.s_);
        }
        return *this;
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job() { cancel(); }

    bool valid() const { return s_ != nullptr; }
    bool done() const { return s_ && s_->delivered; }
    R& result() { return *s_->result; } // only once done()
    // Runs fn(result) on the main thread at delivery (not when cancelled first).
    template <class F> void then(F fn) {
        s_->then = [s = s_.get(), fn = std::move(fn)]() mutable { fn(*s->result); };
    }
    void cancel() {
        if (s_) s_->cancelled = true;
        s_.reset();
    }
    // The shared state, for whoever completes the job (the worker, a fetch callback).
    const std::shared_ptr<State>& state() const { return s_; }

private:
    std::shared_ptr<State> s_;
};

namespace jobs {
template <class F> struct ResultOf { using type = std::invoke_result_t<F>; };
template <class F>
requires std::is_invocable_v<F, const State&>
struct ResultOf<F> {
    using type = std::invoke_result_t<F, const State&>;
};
} // namespace jobs

// Runs `work` on the lane: work() -> R, or work(const jobs::State&) -> R for work that looks
// at cancelled as it goes. R is default-constructible: work that throws is logged and
// delivers R{}.
template <class F> auto runJob(Lane lane, F work) {
    using R = typename jobs::ResultOf<F>::type;
    auto s = std::make_shared<typename Job<R>::State>();
    jobs::post(lane, s, [s = s.get(), work = std::move(work)]() mutable {
        // The lane keeps the state alive while this runs.
        try {
            if constexpr (std::is_invocable_v<F, const jobs::State&>)
                s->result.emplace(work(*s));
            else
                s->result.emplace(work());
        } catch (const std::exception& e) {
            jobs::failed(e.what());
            s->result.emplace();
        }
    });
    return Job<R>(std::move(s));
}

} // namespace platform
