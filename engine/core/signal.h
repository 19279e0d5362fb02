// A parameterless hook that code subscribes to: handlers are added and removed from any
// thread, and the owner raises it on one thread (the main thread for components).
//
//   engine::Signal onRelease;
//   auto id = onRelease.add([] { ... });   // any thread
//   onRelease.raise();                     // calls a snapshot of the handlers, in order
//   onRelease.remove(id);                  // any thread; a raise under way keeps its snapshot
//
// The handler list is an immutable snapshot replaced by a compare-and-swap loop, so a
// subscriber never blocks the raiser and a raise never sees a half-changed list. A handler
// removed while a raise runs may still be called by that raise, once. Replaced snapshots are
// freed by the raising thread once no subscriber is busy, and by the destructor. (A plain
// atomic pointer, not an atomic shared_ptr: the browser build's standard library has none.)
#pragma once
#include <atomic>
#include <functional>
#include <vector>

namespace engine {

class Signal {
public:
    using Handler = std::function<void()>;
    using Id = unsigned long long;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() {
        delete list_.load();
        free(retired_.exchange(nullptr));
    }

    // Returns an id for remove(); ids are never reused within a run.
    Id add(Handler handler) {
        const Id id = nextId().fetch_add(1, std::memory_order_relaxed);
        // Copied, not moved: a lost race runs the change again on a fresh copy.
        update([&](Entries& l) { l.push_back({id, handler}); });
        return id;
    }
    // False when no handler has that id.
    bool remove(Id id) {
        bool found = false;
        update([&](Entries& l) {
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
        Busy busy(users_);
        const List* l = list_.load();
        return !l || l->entries.empty();
    }
    // Calls every handler of the present snapshot; nothing when there are none. One thread.
    void raise() {
        ++raising_; // a handler may raise it again: the outer snapshot stays until the end
        if (const List* l = list_.load())
            for (const Entry& e : l->entries)
                e.fn();
        if (--raising_ == 0) collect();
    }

private:
    struct Entry {
        Id id;
        Handler fn;
    };
    using Entries = std::vector<Entry>;
    struct List {
        Entries entries;
        List* retired = nullptr; // the next replaced snapshot waiting to be freed
    };
    // Marks a thread that may hold a snapshot; freeing waits until none does.
    struct Busy {
        explicit Busy(std::atomic<int>& n) : n_(n) { n_.fetch_add(1); }
        ~Busy() { n_.fetch_sub(1); }
        std::atomic<int>& n_;
    };

    template <class Change> void update(Change&& change) {
        Busy busy(users_);
        List* seen = list_.load();
        for (;;) {
            auto* next = new List{seen ? seen->entries : Entries{}};
            change(next->entries);
            if (list_.compare_exchange_weak(seen, next)) {
                if (seen) retire(seen);
                return;
            }
            delete next;
        }
    }
    void retire(List* l) {
        l->retired = retired_.load();
        while (!retired_.compare_exchange_weak(l->retired, l)) {
        }
    }
    // Frees the replaced snapshots when no subscriber can still be reading one: any that
    // was busy when they were taken counts, one that came later only sees the present list.
    void collect() {
        if (!retired_.load()) return;
        List* batch = retired_.exchange(nullptr);
        if (users_.load() == 0) {
            free(batch);
            return;
        }
        while (batch) {
            List* next = batch->retired;
            retire(batch);
            batch = next;
        }
    }
    static void free(List* l) {
        while (l) {
            List* next = l->retired;
            delete l;
            l = next;
        }
    }
    static std::atomic<Id>& nextId() {
        static std::atomic<Id> id{1};
        return id;
    }

    std::atomic<List*> list_{nullptr};
    std::atomic<List*> retired_{nullptr};
    mutable std::atomic<int> users_{0};
    int raising_ = 0; // the raising thread's own
};

} // namespace engine
