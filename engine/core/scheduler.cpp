/*
 * Runs component methods after a delay and drives coroutine sequences frame by frame. A sequence
 * is a chain of coroutine frames from its root task down to the innermost child, and only that
 * innermost task's wait decides whether the chain goes on. Awaiters write the wait into the task's
 * promise, advance() tests it through ready() and resumes, and an opened latch resumes its waiters
 * directly. Stopping and cancelling only set marks, because the code asking may itself be running
 * from these lists; runDelayed() and compact() drop the marked entries afterwards.
 */
#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/reflect.h"

namespace engine {

namespace {
// Slack in seconds, so that rounding in the clock does not push a wait into the next frame: a wait
// until 2.5 is over at 2.4999995.
constexpr double kEpsilon = 1e-6;
// Components are held by handle and looked up at each use, since one may be destroyed while its
// call or sequence waits; null means it is gone.
Component* alive(Handle h) { return static_cast<Component*>(handles::resolve(h)); }

// Destroys a task and the children below it, outermost first. The child is read before destroy()
// because the promise lives inside the frame being destroyed.
void destroyChain(Task::Handle h) {
    while (h) {
        Task::Handle child = h.promise().child;
        h.destroy();
        h = child;
    }
}
} // namespace

// A Sequence holds its root as a bare coroutine handle, so the frames have to be destroyed by
// hand, finished or not.
Engine::Scheduler::~Scheduler() {
    for (auto& s : sequences)
        destroyChain(s->root);
}

// ---- delayed calls --------------------------------------------------------------------

void Engine::Scheduler::addDelayed(Component& c, const std::string& method, float delay,
                                   float interval) {
    if (!c.type().findMethod(method)) {
        engine.reportContentError(&c, method, "no method of that name to call later");
        return;
    }
    // A negative delay counts as 0. The present frame is noted too, so even a call without delay
    // waits for a later frame.
    delayed.push_back({c.handle(), method, engine.time().time + std::max(0.0f, delay), interval,
                       engine.time().frame});
}

// A null method matches every call of the component. Entries are only marked, as runDelayed() may
// be walking the list.
void Engine::Scheduler::cancel(const Component& c, const std::string* method) {
    for (auto& d : delayed)
        if (d.component == c.handle() && (!method || d.method == *method)) d.cancelled = true;
}

// A one-off call is marked cancelled before it runs, so it no longer counts here while its own
// method executes; a repeating one still does.
bool Engine::Scheduler::invoking(const Component& c, const std::string& method) const {
    for (auto& d : delayed)
        if (!d.cancelled && d.component == c.handle() && d.method == method) return true;
    return false;
}

void Engine::Scheduler::runDelayed() {
    const double now = engine.time().time;
    const long long frame = engine.time().frame;
    const size_t n = delayed.size(); // calls added by a call wait for a later pass
    // Entries are reached by index, since a called method may add calls and so move the vector's
    // storage.
    for (size_t i = 0; i < n; ++i) {
        if (delayed[i].cancelled) continue;
        Component* c = alive(delayed[i].component);
        if (!c) {
            delayed[i].cancelled = true;
            continue;
        }
        if (frame <= delayed[i].afterFrame || now + kEpsilon < delayed[i].due) continue;
        // Copied for the same reason: the entry may move while the method runs.
        const std::string method = delayed[i].method;
        // The next due time counts from the last due time, not from now, so the rhythm does not
        // drift. With interval 0.1, a call due at 1.0 but run at 1.35 is next due at 1.1 and
        // catches up by one call per frame.
        if (delayed[i].interval > 0) {
            delayed[i].due += delayed[i].interval;
            delayed[i].afterFrame = frame;
        } else {
            delayed[i].cancelled = true;
        }
        if (const MethodInfo* m = c->type().findMethod(method))
            engine.guarded(c, method.c_str(), [&] { m->invoke(*c, {}); });
    }
    delayed.erase(std::remove_if(delayed.begin(), delayed.end(),
                                 [](const Delayed& d) { return d.cancelled; }),
                  delayed.end());
}

size_t Engine::Scheduler::delayedCount() const {
    size_t n = 0;
    for (auto& d : delayed)
        n += d.cancelled ? 0 : 1;
    return n;
}

// ---- sequences ------------------------------------------------------------------------

int Engine::Scheduler::start(Component& c, Task task, const std::string& name) {
    // Returns 0 when nothing was started; real ids begin at 1.
    if (!task.valid()) return 0;
    if (!c.gameObject().activeInHierarchy()) {
        engine.reportContentError(&c, name.empty() ? "StartCoroutine" : name,
                                  "cannot start a sequence on a hidden object");
        return 0;
    }
    auto s = std::make_unique<Sequence>();
    s->id = nextId++;
    s->component = c.handle();
    s->name = name;
    s->root = task.release();
    s->root.promise().wait = WaitKind::None;
    // The sequence lives on the heap, so this reference holds even if the task starts others and
    // the vector grows.
    Sequence& ref = *s;
    sequences.push_back(std::move(s));
    advance(ref, inEndOfFrame); // runs until its first wait
    return ref.id;
}

// The filters add up: a null name matches any name and id 0 any id. A sequence may stop itself
// this way, so its frames stay until compact().
void Engine::Scheduler::stop(const Component& c, const std::string* name, int id) {
    for (auto& s : sequences) {
        if (s->component != c.handle()) continue;
        if (name && s->name != *name) continue;
        if (id && s->id != id) continue;
        s->stopped = true;
    }
}

// Tells whether a task's wait is over in this pass. Timed, next-frame and condition waits end only
// in the normal pass of a later frame. Child and latch waits never end here: advance() or
// resumeFromLatch() resets them to None.
static bool ready(Task::promise_type& p, const Time& t, bool endOfFramePass) {
    switch (p.wait) {
    case WaitKind::None:
        return true;
    case WaitKind::Scaled:
        return !endOfFramePass && t.frame > p.afterFrame && t.time + kEpsilon >= p.until;
    case WaitKind::Realtime:
        return !endOfFramePass && t.frame > p.afterFrame && t.unscaledTime + kEpsilon >= p.until;
    case WaitKind::NextFrame:
        return !endOfFramePass && t.frame > p.afterFrame;
    case WaitKind::EndOfFrame:
        return endOfFramePass && t.frame >= p.afterFrame;
    case WaitKind::Until:
        return !endOfFramePass && t.frame > p.afterFrame && (!p.condition || p.condition());
    case WaitKind::Child:
    case WaitKind::Latch:
        return false;
    }
    return false;
}

// Resumes the innermost task, and each parent whose child has ended, until something waits, fails,
// is stopped or the root ends. The running mark keeps compact() from destroying frames that are
// executing and resumeFromLatch() from entering them again.
void Engine::Scheduler::advance(Sequence& s, bool endOfFramePass) {
    Component* c = alive(s.component);
    if (!c || s.stopped || s.finished) {
        s.finished = true;
        return;
    }
    s.running = true;
    const int outer = std::exchange(advancing, s.id); // a latch opened inside nests
    const std::string member = s.name.empty() ? std::string("sequence") : s.name;
    for (;;) {
        // The innermost running child decides.
        Task::Handle leaf = s.root, parent{};
        while (leaf.promise().child) {
            parent = leaf;
            leaf = leaf.promise().child;
        }
        auto& p = leaf.promise();
        bool isReady = false;
        // An Until condition is the caller's own code and may throw.
        try {
            isReady = ready(p, engine.time(), endOfFramePass);
        } catch (const std::exception& e) {
            engine.reportContentError(c, member, e.what());
            s.finished = true;
            break;
        }
        if (!isReady) break;
        p.wait = WaitKind::None;
        leaf.resume();
        if (p.error) {
            try {
                std::rethrow_exception(p.error);
            } catch (const std::exception& e) {
                engine.reportContentError(alive(s.component), member, e.what());
            } catch (...) {
                engine.reportContentError(alive(s.component), member, "unknown failure");
            }
            s.finished = true;
            break;
        }
        // The resumed code may have stopped the sequence or destroyed its component, so both are
        // checked before going round again with c.
        if (s.stopped || !alive(s.component)) {
            s.finished = true;
            break;
        }
        if (!leaf.done()) break; // waiting again
        if (!parent) {
            s.finished = true;
            break;
        }
        // A child ended: its parent goes on at once.
        leaf.destroy();
        // Cleared so that the next search for the innermost task does not walk into the destroyed
        // frame.
        parent.promise().child = {};
        parent.promise().wait = WaitKind::None;
    }
    s.running = false;
    advancing = outer;
}

void Engine::Scheduler::resumeFromLatch(int sequence, Task::Handle leaf, const Latch* latch) {
    for (auto& s : sequences) {
        if (s->id != sequence) continue;
        if (s->finished || s->stopped || s->running) return;
        Task::Handle inner = s->root;
        while (inner.promise().child)
            inner = inner.promise().child;
        auto& p = inner.promise();
        // The passed leaf is only compared, not read, because its frame may be gone by now. A task
        // that has moved on to another wait or latch is left alone.
        if (inner != leaf || p.wait != WaitKind::Latch || p.latch != latch) return;
        p.wait = WaitKind::None;
        p.latch = nullptr;
        advance(*s, inEndOfFrame);
        return;
    }
}

void Engine::Scheduler::runSequences(bool endOfFramePass) {
    inEndOfFrame = endOfFramePass;
    inPass = true;
    // Sequences started during the pass lie beyond n; start() has already run them to their first
    // wait.
    const size_t n = sequences.size();
    for (size_t i = 0; i < n; ++i) {
        Sequence& s = *sequences[i];
        if (!s.finished) advance(s, endOfFramePass);
    }
    inPass = false;
    inEndOfFrame = false;
    compact();
}

void Engine::Scheduler::compact() {
    // Catches sequences that were stopped, or lost their component, after their own turn in the
    // pass.
    for (auto& s : sequences)
        if ((s->stopped || !alive(s->component)) && !s->running) s->finished = true;
    auto it = std::remove_if(sequences.begin(), sequences.end(), [](const auto& s) {
        if (!s->finished || s->running) return false;
        destroyChain(s->root);
        return true;
    });
    sequences.erase(it, sequences.end());
}

size_t Engine::Scheduler::sequenceCount() const {
    size_t n = 0;
    for (auto& s : sequences)
        n += (s->finished || s->stopped) ? 0 : 1;
    return n;
}

// ---- awaiters -------------------------------------------------------------------------

void WaitAwaiter::await_suspend(Task::Handle h) {
    auto& p = h.promise();
    const Time& t = Engine::current().time();
    p.wait = kind;
    // Makes a wait of 0 seconds last until the next frame as well.
    p.afterFrame = t.frame;
    p.condition = condition;
    if (kind == WaitKind::Scaled) p.until = t.time + seconds;
    if (kind == WaitKind::Realtime) p.until = t.unscaledTime + seconds;
    // In frame 10's normal pass the wait ends in frame 10's end pass; set during that end pass, it
    // ends in frame 11. Otherwise a sequence resumed by a latch could be resumed again when the
    // walk reaches it.
    if (kind == WaitKind::EndOfFrame && Engine::current().scheduler().inEndOfFrame)
        p.afterFrame = t.frame + 1; // already in this frame's end: the next one
}

// Links the child before running it, so that a search for the innermost task finds it. Returning
// false lets the parent go on without suspending, when the child finished without waiting.
bool Task::ChildAwaiter::await_suspend(Handle parent) {
    parent.promise().child = child;
    child.promise().wait = WaitKind::None;
    child.resume(); // runs at once until its first wait
    // A failure before the child's first wait is thrown at the parent's co_await. The exception is
    // copied out first, as the promise goes with the frame.
    if (child.promise().error) {
        auto err = child.promise().error;
        parent.promise().child = {};
        child.destroy();
        std::rethrow_exception(err);
    }
    if (child.done()) {
        parent.promise().child = {};
        child.destroy();
        return false;
    }
    parent.promise().wait = WaitKind::Child;
    return true;
}

void Latch::Awaiter::await_suspend(Task::Handle h) {
    auto& p = h.promise();
    p.wait = WaitKind::Latch;
    p.latch = latch;
    latch->waiters_.push_back({Engine::current().scheduler().advancing, h});
}

void Latch::open() {
    open_ = true;
    Engine* e = Engine::currentOrNull();
    // Taken out before anyone is resumed, so that resumed code cannot change the list being
    // walked.
    std::vector<Waiter> waiting = std::move(waiters_);
    waiters_.clear();
    if (!e) return;
    for (const Waiter& w : waiting)
        e->scheduler().resumeFromLatch(w.sequence, w.leaf, this);
}

// ---- Component front ------------------------------------------------------------------

void Component::invoke(const std::string& method, float delay) {
    engine().scheduler().addDelayed(*this, method, delay, -1);
}
void Component::invokeRepeating(const std::string& method, float delay, float interval) {
    // An interval of 0 or less would mean a one-off call; this tiny one keeps it repeating.
    engine().scheduler().addDelayed(*this, method, delay, interval > 0 ? interval : 1e-6f);
}
void Component::cancelInvoke(const std::string& method) {
    engine().scheduler().cancel(*this, &method);
}
void Component::cancelInvoke() { engine().scheduler().cancel(*this, nullptr); }
bool Component::isInvoking(const std::string& method) const {
    return owner_->engine().scheduler().invoking(*this, method);
}
int Component::startCoroutine(Task task, const std::string& name) {
    return engine().scheduler().start(*this, std::move(task), name);
}
int Component::startCoroutine(const std::string& method) {
    const MethodInfo* m = type().findMethod(method);
    if (!m || !m->coroutine) contentError("no sequence named " + method);
    return startCoroutine(m->makeTask(*this, {}), method);
}
void Component::stopCoroutine(const std::string& name) {
    engine().scheduler().stop(*this, &name, 0);
}
void Component::stopCoroutine(int id) {
    // Id 0 would match every sequence of the component, so a failed start's id must not reach
    // stop().
    if (id) engine().scheduler().stop(*this, nullptr, id);
}
void Component::stopAllCoroutines() { engine().scheduler().stop(*this, nullptr, 0); }

} // namespace engine
