// Delayed and repeating calls by name, and timed sequences, against explicit steps.
#include <gtest/gtest.h>

#include "engine/core/scheduler.h"
#include "engine/support/probes.h"

using namespace probes;
using engine::Task;
using nlohmann::json;
using Lines = std::vector<std::string>;

namespace {

// Each test starts with scene Main loaded, a TScript on Host and nothing on Other. Host is where
// calls and sequences are started, and Other is there for tests that need a second, independent
// owner.
class Scheduled : public EngineTest {
protected:
    void SetUp() override {
        loadScene("Main", json::parse(R"({"objects": [{"name": "Host"}, {"name": "Other"}]})"));
        script = &object("Host").addComponent<TScript>();
    }
    // Points into the loaded scene, so it is good only while Host lives and Main stays loaded.
    // Tests that destroy Host or load another scene must not use it afterwards.
    TScript* script = nullptr;
};

// ---- delayed calls --------------------------------------------------------------------

struct DelayCase {
    const char* name;
    float delay, interval; // interval < 0: once
    float dt, timeScale;
    int frames;
    // The full list of tick lines in order, each stamped with the frame it ran in. An empty list
    // says that the call must not run at all within the given frames.
    Lines expected;
};

// GoogleTest finds this overload by argument type and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }

class DelayedCalls : public Scheduled, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedCalls, RunAtTheirTimeInScaledTime) {
    const auto& c = GetParam();
    eng().time().timeScale = c.timeScale;
    if (c.interval < 0)
        script->invoke("Tick", c.delay);
    else
        script->invokeRepeating("Tick", c.delay, c.interval);
    // With no event name, notes() returns the whole journal, so this also rules out a call with
    // zero delay running inside invoke() itself.
    EXPECT_TRUE(notes().empty()) << "nothing runs at the call";
    eng().stepFrames(c.frames, c.dt);
    // The counter and the journal are checked separately: Tick raises one and writes the other, so
    // a mismatch shows whether a call was lost or ran in the wrong frame.
    EXPECT_EQ(static_cast<size_t>(script->ticks), c.expected.size());
    Lines ticks;
    for (auto& l : journal())
        if (l.rfind("tick@", 0) == 0) ticks.push_back(l);
    EXPECT_EQ(ticks, c.expected);
}

// A call runs in the first frame whose game time has reached its due time. With steps of 0.25, a
// delay of 0.3 is not due at 0.25 but is at 0.5, hence tick@2. At half speed a frame adds 0.125,
// so 0.5 is reached in frame 4. Delay 0.25 with interval 0.5 falls due at 0.25, 0.75 and 1.25,
// which are frames 1, 3 and 5. The steps are exact in binary, so no rounding moves a due time
// across a frame.
INSTANTIATE_TEST_SUITE_P(
    Engine, DelayedCalls,
    ::testing::Values(
        DelayCase{"OnceAfterHalfASecond", 0.5f, -1, 0.25f, 1, 6, {"tick@2"}},
        DelayCase{"OnceWithNoDelayRunsNextFrame", 0, -1, 0.25f, 1, 3, {"tick@1"}},
        DelayCase{"OnceBetweenFrames", 0.3f, -1, 0.25f, 1, 3, {"tick@2"}},
        DelayCase{"Repeating", 0.5f, 0.25f, 0.25f, 1, 4, {"tick@2", "tick@3", "tick@4"}},
        DelayCase{"RepeatingSlowly", 0.25f, 0.5f, 0.25f, 1, 6, {"tick@1", "tick@3", "tick@5"}},
        DelayCase{"RepeatingFasterThanFramesRunsOncePerFrame",
                  0,
                  0.1f,
                  0.25f,
                  1,
                  3,
                  {"tick@1", "tick@2", "tick@3"}},
        DelayCase{"HalfSpeed", 0.5f, -1, 0.25f, 0.5f, 6, {"tick@4"}},
        DelayCase{"StoppedTime", 0.5f, 0.25f, 0.25f, 0, 20, {}},
        DelayCase{"NoDelayRunsNextFrameEvenInStoppedTime", 0, -1, 0.25f, 0, 5, {"tick@1"}}),
    [](const auto& p) { return std::string(p.param.name); });

// Tick runs at 0.25 and is then cancelled, while Once stays queued and runs at 0.5 in frame 2. The
// count drops to zero because a single call leaves the queue after it has run.
TEST_F(Scheduled, CancelByNameLeavesTheOthers) {
    script->invokeRepeating("Tick", 0.25f, 0.25f);
    script->invoke("Once", 0.5f);
    EXPECT_TRUE(script->isInvoking("Tick"));
    EXPECT_TRUE(script->isInvoking("Once"));
    EXPECT_EQ(eng().delayedCallCount(), 2u);
    eng().step(0.25f);
    script->cancelInvoke("Tick");
    EXPECT_FALSE(script->isInvoking("Tick"));
    eng().stepFrames(4, 0.25f);
    EXPECT_EQ(journal(), (Lines{"tick@1", "once@2"}));
    EXPECT_EQ(eng().delayedCallCount(), 0u);

    script->invoke("Tick", 0.25f);
    script->invoke("Once", 0.25f);
    // Without a name, every delayed call of this component is dropped, so three more frames add
    // nothing to the two lines already there.
    script->cancelInvoke();
    eng().stepFrames(3, 0.25f);
    EXPECT_EQ(journal().size(), 2u);
}

// Hiding does not touch delayed calls, unlike sequences, which it ends. Destroying does end them,
// but destroy() is deferred: the tick of frame 3 still runs, and frames 4 to 7 add none.
TEST_F(Scheduled, CallsKeepRunningWhileHiddenAndEndWithTheirObject) {
    script->invokeRepeating("Tick", 0.25f, 0.25f);
    object("Host").setActive(false);
    eng().stepFrames(2, 0.25f);
    EXPECT_EQ(script->ticks, 2) << "hidden objects keep their delayed calls";
    object("Host").setActive(true);
    eng().destroy(object("Host"));
    eng().step(0.25f); // the call of this frame still runs: the destroy comes at its end
    EXPECT_EQ(journal(), (Lines{"tick@1", "tick@2", "tick@3"}));
    eng().stepFrames(4, 0.25f);
    EXPECT_EQ(journal().size(), 3u);
    EXPECT_EQ(eng().delayedCallCount(), 0u);
}

// The name is looked up when invoke() is called, so the error appears without a step and nothing
// is queued.
TEST_F(Scheduled, CallOfAnUnknownMethodIsAContentError) {
    engine::log::clear();
    script->invoke("Nope", 0.1f);
    EXPECT_EQ(eng().delayedCallCount(), 0u);
    ASSERT_EQ(contentErrors().size(), 1u);
    EXPECT_EQ(contentErrors()[0], "content error: scene Main, object Host, component TScript, "
                                  "method Nope: no method of that name to call later");
}

// A fault must neither remove the repeating call nor keep other calls of the same frame from
// running. Two frames therefore give two identical error lines and two ticks. The ticks are
// counted directly because TProbe also writes its lifecycle calls to the journal.
TEST_F(Scheduled, FaultInADelayedCallIsLoggedAndTheRepeatGoesOn) {
    auto& probe = object("Other").addComponent<TProbe>();
    probe.label = "P";
    probe.invokeRepeating("Fail", 0.25f, 0.25f);
    script->invokeRepeating("Tick", 0.25f, 0.25f);
    engine::log::clear();
    eng().stepFrames(2, 0.25f);
    EXPECT_EQ(contentErrors(),
              (Lines{"content error: scene Main, object Other, component TProbe, method Fail: "
                     "poked too hard",
                     "content error: scene Main, object Other, component TProbe, method Fail: "
                     "poked too hard"}));
    EXPECT_EQ(script->ticks, 2);
}

// ---- timed sequences ------------------------------------------------------------------

Task waitThen(float seconds, std::string label) {
    // Labels are taken by value here and below: the coroutine keeps its own copy, whereas a
    // reference to the caller's temporary string would dangle once the first wait returns control.
    co_await engine::wait(seconds);
    note(TScript::stamp(label));
}
Task realtimeThen(float seconds, std::string label) {
    co_await engine::waitRealtime(seconds);
    note(TScript::stamp(label));
}
// Waits before each note, so a sequence started in frame 0 with n = 3 writes in frames 1, 2 and 3
// and nothing in the frame that started it.
Task frames(int n, std::string label) {
    for (int i = 0; i < n; ++i) {
        co_await engine::nextFrame();
        note(TScript::stamp(label));
    }
}
Task endOfFrames(int n, std::string label) {
    for (int i = 0; i < n; ++i) {
        co_await engine::endOfFrame();
        note(TScript::stamp(label));
    }
}
// The condition is first tested in a later frame even if it already holds, so untilFrame(0)
// started in frame 0 notes u@1.
Task untilFrame(long long frame, std::string label) {
    co_await engine::waitUntil([frame] { return engine::time().frame >= frame; });
    note(TScript::stamp(label));
}
// Writes one line as soon as it is started and one after the wait, which lets a parent's trace
// show both when the child begins and when it ends.
Task child(std::string label) {
    note(TScript::stamp(label + "0"));
    co_await engine::wait(0.25f);
    note(TScript::stamp(label + "1"));
}
// A child begins inside the co_await and its parent goes on in the frame the child ends. So c1, p1
// and d0 share frame 1, d1 comes in frame 2, and frames(1), begun in frame 2, puts f and p2 in
// frame 3.
Task parent() {
    note(TScript::stamp("p0"));
    co_await child("c");
    note(TScript::stamp("p1"));
    co_await child("d");
    co_await frames(1, "f");
    note(TScript::stamp("p2"));
}
// Adds a second level of nesting: the end of the innermost child must carry up through both
// parents in one frame, so g1 shares frame 3 with p2.
Task grandparent() {
    note(TScript::stamp("g0"));
    co_await parent();
    note(TScript::stamp("g1"));
}
// The co_return is what makes this a coroutine. It never waits, so its parent must go on without
// losing a frame and note after@0.
Task instantChild() { co_return; }
Task parentOfInstant() {
    co_await instantChild();
    note(TScript::stamp("after"));
}

struct SequenceCase {
    const char* name;
    // A factory, not a ready Task: the cases are built before any test's engine exists, and the
    // test calls make() once its own engine is running.
    std::function<Task()> make;
    float timeScale;
    int frames;
    Lines expected;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class Sequences : public Scheduled, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(Sequences, ResumeInTheRightFrame) {
    const auto& c = GetParam();
    eng().time().timeScale = c.timeScale;
    script->startCoroutine(c.make());
    eng().stepFrames(c.frames, 0.25f);
    EXPECT_EQ(journal(), c.expected);
    // A case that expects no lines is one whose wait never ends, such as a game-time wait in
    // stopped time. Its sequence is still alive here, so the count is not checked.
    if (!c.expected.empty()) {
        EXPECT_EQ(eng().coroutineCount(), 0u) << "finished sequences are gone";
    }
}

// Game-time waits follow the scale: 0.5 seconds at half speed takes four frames of 0.125. Realtime
// waits ignore it and end after two frames of 0.25 even at scale 0. Frame-based waits do not
// depend on the scale either.
INSTANTIATE_TEST_SUITE_P(
    Engine, Sequences,
    ::testing::Values(
        SequenceCase{"Wait", [] { return waitThen(0.5f, "w"); }, 1, 5, {"w@2"}},
        SequenceCase{"WaitZeroIsNextFrame", [] { return waitThen(0, "w"); }, 1, 3, {"w@1"}},
        SequenceCase{"WaitAtHalfSpeed", [] { return waitThen(0.5f, "w"); }, 0.5f, 6, {"w@4"}},
        SequenceCase{"WaitInStoppedTime", [] { return waitThen(0.5f, "w"); }, 0, 20, {}},
        SequenceCase{
            "RealtimeInStoppedTime", [] { return realtimeThen(0.5f, "r"); }, 0, 5, {"r@2"}},
        SequenceCase{"NextFrame", [] { return frames(3, "n"); }, 1, 5, {"n@1", "n@2", "n@3"}},
        SequenceCase{"NextFrameInStoppedTime", [] { return frames(2, "n"); }, 0, 5, {"n@1", "n@2"}},
        SequenceCase{"EndOfFrame", [] { return endOfFrames(2, "e"); }, 1, 4, {"e@1", "e@2"}},
        SequenceCase{"WaitUntil", [] { return untilFrame(3, "u"); }, 1, 6, {"u@3"}},
        SequenceCase{
            "WaitUntilAlreadyTrueWaitsAFrame", [] { return untilFrame(0, "u"); }, 1, 3, {"u@1"}},
        SequenceCase{"Children",
                     [] { return parent(); },
                     1,
                     6,
                     {"p0@0", "c0@0", "c1@1", "p1@1", "d0@1", "d1@2", "f@3", "p2@3"}},
        SequenceCase{
            "Grandchildren",
            [] { return grandparent(); },
            1,
            6,
            {"g0@0", "p0@0", "c0@0", "c1@1", "p1@1", "d0@1", "d1@2", "f@3", "p2@3", "g1@3"}},
        SequenceCase{"ChildThatEndsAtOnce", [] { return parentOfInstant(); }, 1, 1, {"after@0"}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- latches ---------------------------------------------------------------------------

Task awaitLatch(engine::Latch& latch, std::string what) {
    // The latch is taken by reference because waiter and opener must share one object. The three
    // notes separate the arrival, the passing of the latch and the return to ordinary
    // frame-by-frame running.
    note(TScript::stamp(what + ".waits"));
    co_await latch;
    note(TScript::stamp(what + ".goes"));
    co_await engine::nextFrame();
    note(TScript::stamp(what + ".next"));
}

// Puts the wait one level down, so that opening the latch has to resume the child and the parent
// still goes on when the child ends, in frame 6.
Task awaitInChild(engine::Latch& latch) {
    co_await awaitLatch(latch, "child");
    note(TScript::stamp("parent"));
}

TEST_F(Scheduled, ALatchResumesItsWaitersInsideOpenInTheOrderTheyWaited) {
    engine::Latch latch;
    script->startCoroutine(awaitLatch(latch, "a"));
    script->startCoroutine(awaitInChild(latch));
    eng().stepFrames(3, 0.25f);
    EXPECT_EQ(journal(), (Lines{"a.waits@0", "child.waits@0"})) << "closed: they wait";
    script->onUpdate = [&](TScript&) {
        if (eng().time().frame == 5) {
            // Both waiters run up to their next wait inside this call, first come first served,
            // which is why opened is noted after a.goes and child.goes.
            latch.open();
            note(TScript::stamp("opened"));
        }
    };
    eng().stepFrames(3, 0.25f);
    EXPECT_EQ(journal(), (Lines{"a.waits@0", "child.waits@0", "a.goes@5", "child.goes@5",
                                "opened@5", "a.next@6", "child.next@6", "parent@6"}));

    // Open, it lets a new waiter through at once; closed again, it holds the next one.
    journal().clear();
    script->onUpdate = nullptr;
    script->startCoroutine(awaitLatch(latch, "b"));
    latch.close();
    script->startCoroutine(awaitLatch(latch, "c"));
    eng().stepFrames(2, 0.25f);
    EXPECT_EQ(journal(), (Lines{"b.waits@6", "b.goes@6", "c.waits@6", "b.next@7"}));
}

// Covers two ways for a waiter to go: stopped by name, and its object destroyed. The frames
// stepped before open() let the deferred destroy take effect, so neither waiter may be left for
// the latch to resume.
TEST_F(Scheduled, AStoppedOrDestroyedWaiterIsNotResumed) {
    engine::Latch latch;
    script->startCoroutine(awaitLatch(latch, "stopped"), "Stopped");
    auto& other = object("Other").addComponent<TScript>();
    other.startCoroutine(awaitLatch(latch, "gone"));
    eng().step(0.25f);
    script->stopCoroutine("Stopped");
    eng().destroy(object("Other"));
    eng().stepFrames(2, 0.25f);
    latch.open();
    eng().stepFrames(2, 0.25f);
    EXPECT_EQ(journal(), (Lines{"stopped.waits@0", "gone.waits@0"}));
    EXPECT_EQ(eng().coroutineCount(), 0u);
}

// One sequence waits on time and the other on a latch, so both kinds must be dropped by the load
// itself. The list is read with no step in between, and opening the latch later must not reach the
// old waiter.
TEST_F(Scheduled, AnUnloadedScenesSequencesGoWithItAtOnce) {
    script->startCoroutine("Blink");
    engine::Latch never;
    script->startCoroutine(awaitLatch(never, "held"));
    ASSERT_EQ(eng().scheduler().sequences.size(), 2u);
    loadScene("Next", json::parse(R"({"objects": [{"name": "Other"}]})"));
    EXPECT_EQ(eng().scheduler().sequences.size(), 0u) << "not left for the next frame's pass";
    never.open();
    eng().stepFrames(2, 0.25f);
    EXPECT_EQ(journal(), (Lines{"held.waits@0"}));
}

// Fixes the order within one frame: update, then resumed sequences, then lateUpdate, then
// end-of-frame waits.
TEST_F(Scheduled, SequencesRunBetweenUpdateAndLateUpdateAndWaitsForTheEndAfterBoth) {
    script->onUpdate = [](TScript&) { note(TScript::stamp("update")); };
    script->onLate = [](TScript&) { note(TScript::stamp("late")); };
    script->startCoroutine(frames(1, "seq"));
    script->startCoroutine(endOfFrames(1, "eof"));
    eng().step(0.25f);
    EXPECT_EQ(journal(), (Lines{"update@1", "seq@1", "late@1", "eof@1"}));
}

Task endOfFrameTwice() {
    co_await engine::endOfFrame();
    note(TScript::stamp("first"));
    co_await engine::endOfFrame(); // asked during the end of a frame: the next frame's end
    note(TScript::stamp("second"));
}

// Were the second wait served in the same pass, both lines would carry frame 1.
TEST_F(Scheduled, EndOfFrameAskedAtTheEndOfAFrameMeansTheNextOne) {
    script->startCoroutine(endOfFrameTwice());
    eng().stepFrames(3, 0.25f);
    EXPECT_EQ(journal(), (Lines{"first@1", "second@2"}));
}

TEST_F(Scheduled, StoppedByNameByIdOrAll) {
    const int blink = script->startCoroutine("Blink");
    const int counter = script->startCoroutine(frames(10, "n"), "Counter");
    script->startCoroutine(waitThen(10, "w"));
    // Zero is what startCoroutine returns when nothing was started, so a real id must differ from
    // it.
    EXPECT_NE(blink, 0);
    EXPECT_EQ(eng().coroutineCount(), 3u);
    eng().step(0.25f);
    EXPECT_EQ(journal(), (Lines{"blink@1", "n@1"}));
    script->stopCoroutine("Blink");
    eng().step(0.25f);
    EXPECT_EQ(journal().back(), "n@2");
    script->stopCoroutine(counter);
    eng().step(0.25f);
    EXPECT_EQ(journal().size(), 3u);
    // The one left is the ten-second wait, which has written nothing and goes with
    // stopAllCoroutines().
    EXPECT_EQ(eng().coroutineCount(), 1u);
    script->stopAllCoroutines();
    eng().step(0.25f);
    EXPECT_EQ(eng().coroutineCount(), 0u);

    // A method with an argument starts through the reflected call.
    journal().clear();
    // Four steps have been made by now. Count notes before it waits, so its first line falls in
    // frame 4, at the call itself, and the second in frame 5.
    EXPECT_TRUE(script->call("Count", 2));
    eng().stepFrames(3, 0.25f);
    EXPECT_EQ(journal(), (Lines{"count@4", "count@5"}));
}

TEST_F(Scheduled, HidingStopsSequencesForGood) {
    script->startCoroutine("Blink");
    eng().step(0.25f);
    object("Host").setActive(false);
    // Checked without a step: hiding ends the sequences inside setActive().
    EXPECT_EQ(eng().coroutineCount(), 0u);
    object("Host").setActive(true);
    eng().stepFrames(4, 0.25f);
    EXPECT_EQ(journal(), (Lines{"blink@1"})) << "showing again does not resume";
}

// Hidden and shown again with no frame between, so the sequence on the child object must end
// during the call, not in a later pass that would find the object visible again.
TEST_F(Scheduled, HidingAParentStopsTheSequencesBelow) {
    auto& inner = eng().createObject("Inner", &object("Host")).addComponent<TScript>();
    inner.startCoroutine("Blink");
    eng().step(0.25f);
    object("Host").setActive(false);
    object("Host").setActive(true);
    eng().stepFrames(3, 0.25f);
    EXPECT_EQ(journal(), (Lines{"blink@1"}));
}

// The destroy is deferred to the end of the frame, so Blink's first wait of 0.25 still completes
// in frame 1 and nothing follows.
TEST_F(Scheduled, DestroyEndsSequencesAtTheEndOfTheFrame) {
    script->startCoroutine("Blink");
    eng().destroy(object("Host"));
    eng().step(0.25f);
    eng().stepFrames(3, 0.25f);
    EXPECT_EQ(journal(), (Lines{"blink@1"}));
    EXPECT_EQ(eng().coroutineCount(), 0u);
}

TEST_F(Scheduled, StartOnAHiddenObjectIsAContentError) {
    object("Host").setActive(false);
    engine::log::clear();
    EXPECT_EQ(script->startCoroutine("Blink"), 0);
    EXPECT_EQ(eng().coroutineCount(), 0u);
    EXPECT_EQ(contentErrors(), (Lines{"content error: scene Main, object Host, component TScript, "
                                      "method Blink: cannot start a sequence on a hidden object"}));
    // Tick is reflected but does not return a Task. Starting it as a sequence throws to the caller
    // instead of logging a line and returning 0.
    EXPECT_THROW(script->startCoroutine("Tick"), engine::ContentError);
}

Task failing() {
    note(TScript::stamp("before"));
    // Waiting first makes the fault arise while the engine resumes the sequence, not inside the
    // startCoroutine() call. contentError() throws, so the note after it is not reached.
    co_await engine::nextFrame();
    engine::contentError("no such spot");
    note("never");
}
// The fault passes through the co_await into this parent and ends it too.
Task failingChild() {
    co_await failing();
    note("never");
}

// The error names Wash, the name given at the start, and appears once although two nested
// coroutines ended.
TEST_F(Scheduled, FaultInASequenceEndsItWithOneLineAndOthersGoOn) {
    script->startCoroutine(failingChild(), "Wash");
    script->startCoroutine(frames(3, "n"));
    engine::log::clear();
    eng().stepFrames(3, 0.25f);
    EXPECT_EQ(journal(), (Lines{"before@0", "n@1", "n@2", "n@3"}));
    EXPECT_EQ(contentErrors(), (Lines{"content error: scene Main, object Host, component TScript, "
                                      "method Wash: no such spot"}));
    EXPECT_EQ(eng().coroutineCount(), 0u);
}

Task destroysItsOwnObject(engine::GameObject* self) {
    co_await engine::nextFrame();
    // The object goes while its own sequence is running. The code up to the next wait still runs,
    // and that wait does not return. The pointer must not be used after this call.
    engine::engine().destroyImmediate(*self);
    note("destroyed");
    co_await engine::nextFrame();
    note("never");
}

TEST_F(Scheduled, SequenceThatDestroysItsOwnObjectEndsCleanly) {
    script->startCoroutine(destroysItsOwnObject(&object("Host")));
    eng().stepFrames(3, 0.25f);
    EXPECT_EQ(journal(), (Lines{"destroyed"}));
    EXPECT_EQ(eng().coroutineCount(), 0u);
    EXPECT_EQ(eng().find("Host"), nullptr);
}

Task stopsItself(TScript* s) {
    note("one");
    s->stopCoroutine("Self");
    co_await engine::nextFrame();
    note("never");
}

// The first part runs inside startCoroutine(), so the sequence must already be known by its name
// there. Stopping does not cut off running code; it takes effect at the wait.
TEST_F(Scheduled, SequenceThatStopsItselfEndsAtItsNextWait) {
    script->startCoroutine(stopsItself(script), "Self");
    eng().stepFrames(2, 0.25f);
    EXPECT_EQ(journal(), (Lines{"one"}));
    EXPECT_EQ(eng().coroutineCount(), 0u);
}

Task startsAnother(TScript* s) {
    co_await engine::nextFrame();
    s->startCoroutine(frames(2, "inner"));
    note(TScript::stamp("outer"));
}

// The inner sequence runs to its first wait inside startCoroutine(), in frame 1. That wait means
// frame 2, not a later turn in the same pass, hence inner@2 and inner@3.
TEST_F(Scheduled, SequenceStartedFromASequenceRunsAtOnce) {
    script->startCoroutine(startsAnother(script));
    eng().stepFrames(3, 0.25f);
    EXPECT_EQ(journal(), (Lines{"outer@1", "inner@2", "inner@3"}));
}

// Starting at 1.0, half a second ends at 1.5, in frame 6. A wait measured from zero would already
// be over and would note frame 5.
TEST_F(Scheduled, WaitsAreMeasuredFromWhenTheyStart) {
    eng().stepFrames(4, 0.25f); // one second in
    script->startCoroutine(waitThen(0.5f, "w"));
    script->startCoroutine(realtimeThen(0.5f, "r"));
    eng().stepFrames(3, 0.25f);
    EXPECT_EQ(journal(), (Lines{"w@6", "r@6"}));
}

} // namespace

namespace {

TEST_F(Scheduled, TimeAdvancesScaledAndUnscaled) {
    auto& t = eng().time();
    eng().stepFrames(2, 0.25f);
    t.timeScale = 0.5f;
    eng().step(0.25f);
    EXPECT_EQ(t.frame, 3);
    EXPECT_DOUBLE_EQ(t.unscaledTime, 0.75);
    EXPECT_DOUBLE_EQ(t.time, 0.625);
    EXPECT_FLOAT_EQ(t.deltaTime, 0.125f);
    EXPECT_FLOAT_EQ(t.unscaledDeltaTime, 0.25f);
    t.timeScale = 0;
    eng().step(0.25f);
    EXPECT_DOUBLE_EQ(t.time, 0.625);
    EXPECT_FLOAT_EQ(t.deltaTime, 0);
    eng().step(-1); // a clock that went backwards counts as no time
    EXPECT_DOUBLE_EQ(t.unscaledTime, 1.0);
    EXPECT_EQ(t.frame, 5);
    eng().stepSeconds(1, 0.25f);
    EXPECT_EQ(t.frame, 9);
}

// As on a phone, where no frame runs in a pause: a paused application (in the background,
// under a full-screen ad) gets real time only, so nothing on the game clock moves.
TEST_F(Scheduled, APausedApplicationGetsNoGameTime) {
    // Due after one second of game time: half is played before the pause and half after, so the
    // ten paused seconds must not count.
    script->invoke("Tick", 1);
    script->startCoroutine(script->Blink(), "Blink");
    eng().stepSeconds(0.5f, 0.25f);
    // A copy, to keep the values from before the pause; t below is a reference to the live clock.
    const engine::Time before = eng().time();
    journal().clear();
    eng().setApplicationPaused(true);
    eng().stepSeconds(10, 0.25f);
    const engine::Time& t = eng().time();
    EXPECT_EQ(t.time, before.time);
    EXPECT_EQ(t.deltaTime, 0);
    EXPECT_DOUBLE_EQ(t.unscaledTime, before.unscaledTime + 10);
    EXPECT_EQ(t.unscaledDeltaTime, 0.25f);
    EXPECT_EQ(t.frame, before.frame + 40) << "frames still run (the ad screen draws)";
    // The message is evaluated only on failure, so front() is not called on an empty journal.
    EXPECT_TRUE(journal().empty()) << journal().front();
    eng().setApplicationPaused(false);
    eng().stepSeconds(0.5f, 0.25f);
    EXPECT_EQ(script->ticks, 1) << "due after one second of play";
    EXPECT_DOUBLE_EQ(eng().time().time, before.time + 0.5);
}

} // namespace
