// A parameterless hook that code subscribes to: handlers are added and removed from any
// thread, and the owner raises it on its own thread (the main thread for components).
//
//   engine::Signal onRelease;
//   auto id = onRelease.add([] { ... });   // any thread
//   onRelease.raise();                     // calls a snapshot of the handlers, in order
//   onRelease.remove(id);                  // any thread; a raise under way keeps its snapshot
//
// The handler list is an immutable snapshot: a change builds a new list and swaps the
// pointer under a short lock (nothing but the pointer is touched under it), so a raise never
// sees a half-changed list and calls its handlers with no lock held. A handler removed while
// a raise runs may still be called by that raise, once. (A lock, not an atomic shared_ptr:
// the browser build's standard library has none.)
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class Signal {
public:
    using Handler = std::function<void()>;
    using Id = unsigned long long;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // Returns an id for remove(); ids are never reused within a run.
    Id add(Handler handler) {
        const Id id = nextId().fetch_add(1, std::memory_order_relaxed);
        // Copied, not moved: a lost race runs the change again on a fresh copy.
        update([&](List& l) { l.push_back({id, handler}); });
        return id;
    }
    // False when no handler has that id.
    bool remove(Id id) {
        bool found = false;
        update([&](List& l) {
            found = false;
            for (auto it = l.begin(); it != l.end(); ++it)
                if (it->id == id) {
                    l.erase(it);
                    found = true;
                    break;
                }
        });
        return found;
    }
    bool empty() const {
        auto l = snapshot();
        return !l || l->empty();
    }
    // Calls every handler of the present snapshot; nothing when there are none.
    void raise() const {
        auto l = snapshot();
        if (!l) return;
        for (const Entry& e : *l)
            e.fn();
    }

private:
    struct Entry {
        Id id;
        Handler fn;
    };
    using List = std::vector<Entry>;

    std::shared_ptr<const List> snapshot() const {
        std::lock_guard g(lock_);
        return list_;
    }
    // Builds the next list from a snapshot outside the lock; a change that lost a race with
    // another runs again on the newer list.
    template <class Change> void update(Change&& change) {
        std::shared_ptr<const List> seen = snapshot();
        for (;;) {
            auto next = seen ? std::make_shared<List>(*seen) : std::make_shared<List>();
            change(*next);
            std::lock_guard g(lock_);
            if (list_ == seen) {
                list_ = std::move(next);
                return;
            }
            seen = list_;
        }
    }
    static std::atomic<Id>& nextId() {
        static std::atomic<Id> id{1};
        return id;
    }

    mutable std::mutex lock_;
    std::shared_ptr<const List> list_;
};

} // namespace engine
