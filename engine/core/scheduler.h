// Delayed calls by method name and timed sequences (internal to the engine).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/coro.h"
#include "engine/core/engine.h"

namespace engine {

struct Engine::Scheduler {
    explicit Scheduler(Engine& e) : engine(e) {}
    ~Scheduler();

    struct Delayed {
        Handle component;
        std::string method;
        double due;
        float interval; // < 0: once
        long long afterFrame;
        bool cancelled = false;
    };
    struct Sequence {
        int id;
        Handle component;
        std::string name;
        Task::Handle root;
        bool stopped = false;
        bool running = false;
        bool finished = false;
    };

    void addDelayed(Component& c, const std::string& method, float delay, float interval);
    void cancel(const Component& c, const std::string* method);
    bool invoking(const Component& c, const std::string& method) const;
    void runDelayed();

    int start(Component& c, Task task, const std::string& name);
    void stop(const Component& c, const std::string* name, int id);
    // Normal pass (after update) or the end-of-frame pass.
    void runSequences(bool endOfFramePass);
    void advance(Sequence& s, bool endOfFramePass);
    void compact();
    // Resumes the sequence if its innermost task still waits on that latch (Latch::open).
    void resumeFromLatch(int sequence, Task::Handle leaf, const Latch* latch);
    size_t sequenceCount() const;
    size_t delayedCount() const;

    Engine& engine;
    std::vector<Delayed> delayed;
    std::vector<std::unique_ptr<Sequence>> sequences;
    int nextId = 1;
    int advancing = 0;   // id of the sequence being advanced, 0 between them
    bool inPass = false; // runSequences is walking the list: it must not shrink under it
    bool inEndOfFrame = false;
};

} // namespace engine
