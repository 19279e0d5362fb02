// Timed sequences as C++20 coroutines.
//
//   engine::Task Blink() {
//       co_await engine::wait(0.5f);        // scaled game time
//       co_await engine::waitRealtime(1);   // unscaled time
//       co_await engine::nextFrame();
//       co_await engine::endOfFrame();
//       co_await engine::waitUntil([&] { return done; });
//       co_await OtherSequence();           // runs it to its end first
//       co_await stageEnded;                // an engine::Latch: resumes when it opens
//   }
//
// Start one with Component::startCoroutine. The toolchains differ in where the coroutine
// support lives; only this header knows.
#pragma once
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro_std {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace engine::coro_std
#else
#include <experimental/coroutine>
namespace engine::coro_std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace engine::coro_std
#endif

namespace engine {

enum class WaitKind { None, Scaled, Realtime, NextFrame, EndOfFrame, Until, Child, Latch };

class Latch;

class Task {
public:
    struct promise_type;
    using Handle = coro_std::coroutine_handle<promise_type>;

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;         // Scaled / Realtime: time to resume at
        long long afterFrame = 0; // resume only in a later frame than this
        std::function<bool()> condition;
        Handle child;
        const Latch* latch = nullptr; // WaitKind::Latch: the latch waited on
        std::exception_ptr error;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        coro_std::suspend_always initial_suspend() noexcept { return {}; }
        coro_std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    Handle release() { return std::exchange(h_, {}); }
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

    // Awaiting a task runs it as a child sequence; the parent resumes when it ends.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle parent);
        void await_resume() const {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

private:
    Handle h_;
};

// Awaitables. Each suspends the current sequence until its condition holds in a later frame.
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};

inline WaitAwaiter wait(float seconds) { return {WaitKind::Scaled, seconds, nullptr}; }
inline WaitAwaiter waitRealtime(float seconds) { return {WaitKind::Realtime, seconds, nullptr}; }
inline WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0, nullptr}; }
inline WaitAwaiter endOfFrame() { return {WaitKind::EndOfFrame, 0, nullptr}; }
inline WaitAwaiter waitUntil(std::function<bool()> c) { return {WaitKind::Until, 0, std::move(c)}; }

// A gate that sequences wait on, for hand-offs that follow an event rather than a timer.
// `co_await latch;` goes on at once while the latch is open; otherwise the sequence resumes
// inside open(), in the same frame and stage as the call that opened it, so what follows the
// wait happens exactly when the event does. open() resumes the waiters in the order they
// began to wait; a latch stays open until close(). A sequence that waits on a latch that is
// never opened simply ends with its component. Main thread only.
class Latch {
public:
    Latch() = default;
    Latch(const Latch&) = delete;
    Latch& operator=(const Latch&) = delete;

    void open();
    void close() { open_ = false; }
    bool isOpen() const { return open_; }

    struct Awaiter {
        Latch* latch;
        bool await_ready() const noexcept { return latch->open_; }
        void await_suspend(Task::Handle h);
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return {this}; }

private:
    struct Waiter {
        int sequence; // the scheduler's id of the waiting sequence
        Task::Handle leaf;
    };
    bool open_ = false;
    std::vector<Waiter> waiters_;
};

} // namespace engine
