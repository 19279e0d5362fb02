// Lifecycle order, execution order, deferred destroys and weak handles.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/support/probes.h"

using namespace probes;
using engine::GameObject;
using engine::Ref;
using nlohmann::json;
using Lines = std::vector<std::string>;

namespace {

// Loads small scenes, steps the engine by whole frames and compares the lines that probe
// components write to a shared journal. The journal and the engine log keep growing until cleared,
// so a test clears them just before the act it measures. Calls such as setActive, setEnabled and
// addComponent act at once, while start, update and late calls need a step, as do deferred
// destroys and scene switches. Later tests make components and bindings fail on purpose and check
// that the fault ends up as a log line while the rest goes on.
const json kLifecycleScene = json::parse(R"({"objects": [
  {"name": "A", "components": [{"type": "TProbe", "label": "A"}, {"type": "TEarly", "label": "E"}],
   "children": [{"name": "B", "components": [{"type": "TProbe", "label": "B"}]}]},
  {"name": "C", "active": false, "components": [{"type": "TProbe", "label": "C"}]},
  {"name": "D", "components": [{"type": "TLate", "label": "L"},
                               {"type": "TProbe", "label": "D", "enabled": false}]}
]})");

class Lifecycle : public EngineTest {};

// Loading alone runs awake and enable, with no step. C is missing because its object is inactive;
// D awakes but is not enabled because only its component is off. L comes after D although the file
// lists it first, as TLate has a later execution order.
TEST_F(Lifecycle, SceneLoadWakesAndEnablesEverythingBeforeAnyStart) {
    loadScene("Main", kLifecycleScene);
    // Awake for every active object (disabled components too), then every enable; execution
    // order first, then the order of the file.
    EXPECT_EQ(journal(), (Lines{"E:awake", "A:awake", "B:awake", "D:awake", "L:awake", "E:enable",
                                "A:enable", "B:enable", "L:enable"}));
    journal().clear();
    eng().step(0.1f);
    // One step finishes each phase for the whole scene before the next begins, so a start may rely
    // on the awakes and an update on the starts of the others present at load.
    EXPECT_EQ(journal(), (Lines{"E:start", "A:start", "B:start", "L:start", "E:update", "A:update",
                                "B:update", "L:update", "E:late", "A:late", "B:late", "L:late"}));
    journal().clear();
    eng().step(0.1f);
    EXPECT_TRUE(notes("start").empty()) << "start runs once";
    EXPECT_EQ(notes("update"), (Lines{"E:update", "A:update", "B:update", "L:update"}));
}

TEST_F(Lifecycle, ActiveSwitchesRunWakeEnableAndDisableOnce) {
    loadScene("Main", kLifecycleScene);
    eng().step(0.1f);
    journal().clear();

    object("C").setActive(true);
    // The awake that the load skipped for C is made up for on its first activation, directly
    // inside setActive. Its start still waits for the next step.
    EXPECT_EQ(journal(), (Lines{"C:awake", "C:enable"}));
    journal().clear();
    eng().step(0.1f);
    EXPECT_EQ(notes("start"), (Lines{"C:start"}));
    journal().clear();

    object("A").setActive(false);
    // Hiding a parent disables the components of its children in the same call, in execution order
    // and not in the order of the tree.
    EXPECT_EQ(journal(), (Lines{"E:disable", "A:disable", "B:disable"}));
    EXPECT_FALSE(object("A/B").activeInHierarchy());
    // The child's own flag is untouched; only the combined state changed. This is what lets the
    // parent restore it later without remembering anything.
    EXPECT_TRUE(object("A/B").activeSelf());
    journal().clear();
    eng().step(0.1f);
    EXPECT_EQ(notes("update"), (Lines{"C:update", "L:update"})) << "hidden objects do not update";
    journal().clear();

    object("A").setActive(true);
    EXPECT_EQ(journal(), (Lines{"E:enable", "A:enable", "B:enable"})) << "no second awake";
    journal().clear();
    eng().step(0.1f);
    EXPECT_TRUE(notes("start").empty()) << "no second start";

    // A child hidden on its own stays hidden when its parent comes back.
    object("A/B").setActive(false);
    object("A").setActive(false);
    journal().clear();
    object("A").setActive(true);
    // B is missing because its own flag was turned off before the parent's, and showing the parent
    // does not override that flag.
    EXPECT_EQ(journal(), (Lines{"E:enable", "A:enable"}));
}

TEST_F(Lifecycle, EnablingAComponentRunsItsStartBeforeItsFirstUpdate) {
    loadScene("Main", kLifecycleScene);
    eng().step(0.1f);
    journal().clear();
    // The lookup by TProbe also returns the types derived from it, which is why the TLate counts
    // here.
    auto& d = *object("D").getComponents<TProbe>().at(1); // the first is the TLate
    ASSERT_EQ(d.label, "D");
    d.setEnabled(true);
    // No awake is logged, since D awoke at load even though it was disabled. Enabling it only runs
    // enable; start follows in the next step, ahead of the update.
    EXPECT_EQ(journal(), (Lines{"D:enable"}));
    journal().clear();
    eng().step(0.1f);
    EXPECT_EQ(notes("start"), (Lines{"D:start"}));
    EXPECT_EQ(notes("update"), (Lines{"E:update", "A:update", "B:update", "D:update", "L:update"}));
    journal().clear();
    d.setEnabled(false);
    // The second call changes nothing and must not log a second disable.
    d.setEnabled(false);
    EXPECT_EQ(journal(), (Lines{"D:disable"}));
}

TEST_F(Lifecycle, ComponentAddedAtRunTimeWakesAtOnceAndStartsNextFrame) {
    loadScene("Main", kLifecycleScene);
    eng().step(0.1f);
    journal().clear();
    auto& p = object("A/B").addComponent<TProbe>();
    // The label is still the default "?" because awake and enable run inside addComponent, before
    // the caller can set a field. Content that needs a value in awake cannot set it this way.
    EXPECT_EQ(journal(), (Lines{"?:awake", "?:enable"}));
    p.label = "N";
    journal().clear();
    eng().step(0.1f);
    EXPECT_EQ(notes("start"), (Lines{"N:start"}));

    // On a hidden object nothing runs until it is shown.
    journal().clear();
    auto& q = object("C").addComponent<TProbe>();
    q.label = "Q";
    eng().step(0.1f);
    // Each line from this step is an update or a late update, so the new component on the hidden
    // object caused no awake, enable or start.
    EXPECT_TRUE(notes().size() == notes("update").size() + notes("late").size());
    object("C").setActive(true);
    // Showing the object wakes the component from the file first and the added one after it, as
    // they share one execution order.
    EXPECT_EQ(notes("awake"), (Lines{"C:awake", "Q:awake"}));
}

TEST_F(Lifecycle, PauseAndResumeReachEveryAwokenComponent) {
    loadScene("Main", kLifecycleScene);
    journal().clear();
    eng().setApplicationPaused(true);
    // Repeating the same state is ignored, so each component is told once. D gets the call
    // although it is disabled, because it has awoken; C has not and gets none.
    eng().setApplicationPaused(true);
    EXPECT_EQ(journal(), (Lines{"E:pause", "A:pause", "B:pause", "D:pause", "L:pause"}));
    journal().clear();
    eng().setApplicationPaused(false);
    EXPECT_EQ(journal(), (Lines{"E:resume", "A:resume", "B:resume", "D:resume", "L:resume"}));
}

// ---- execution order ------------------------------------------------------------------

struct OrderCase {
    const char* name;
    // Type names as registered. They must be TProbe or types derived from it, since the test casts
    // what it creates to TProbe to set the label.
    std::vector<std::string> types; // created in this order, one object each
    Lines updates;                  // expected update order (labels are type + index)
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class ExecutionOrder : public EngineTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ExecutionOrder, LowerOrderRunsFirstAndTiesKeepCreationOrder) {
    const auto& c = GetParam();
    loadScene("Main", json::parse(R"({"objects": []})"));
    for (size_t i = 0; i < c.types.size(); ++i) {
        auto& o = eng().createObject("O" + std::to_string(i));
        auto* comp = static_cast<TProbe*>(o.addComponent(*engine::types::find(c.types[i])));
        // Set only after addComponent, so awake and enable were logged under "?". Clearing the
        // journal after the loop drops those lines.
        comp->label = c.types[i] + std::to_string(i);
    }
    journal().clear();
    eng().step(0.1f);
    EXPECT_EQ(notes("update"), c.updates);
    Lines starts;
    // Turns each expected update line into its start line, "TEarly2:update" into "TEarly2:start",
    // so both phases are held to the same order from one list.
    for (auto& u : c.updates)
        starts.push_back(u.substr(0, u.find(':')) + ":start");
    EXPECT_EQ(notes("start"), starts);
}

// The number in a label is the creation index, which makes ties visible: in "Mixed" the early ones
// are 1 and 4, then comes 3, then the late ones 0 and 2.
INSTANTIATE_TEST_SUITE_P(
    Engine, ExecutionOrder,
    ::testing::Values(OrderCase{"AllDefault",
                                {"TProbe", "TProbe", "TProbe"},
                                {"TProbe0:update", "TProbe1:update", "TProbe2:update"}},
                      OrderCase{"LateFirstInFile",
                                {"TLate", "TProbe", "TEarly"},
                                {"TEarly2:update", "TProbe1:update", "TLate0:update"}},
                      OrderCase{"Mixed",
                                {"TLate", "TEarly", "TLate", "TProbe", "TEarly"},
                                {"TEarly1:update", "TEarly4:update", "TProbe3:update",
                                 "TLate0:update", "TLate2:update"}}),
    [](const auto& p) { return std::string(p.param.name); });

// The flags are read from the type records, with no object created. An inherited or private
// override has to count like a public one; a flag that missed it would contradict the override the
// type really has.
TEST(ExecutionOrderTypes, FramesSkipOnlyTypesWithoutTheirOwnUpdate) {
    using engine::types::find;
    EXPECT_TRUE(find("TProbe")->hasUpdate);
    EXPECT_TRUE(find("TProbe")->hasLateUpdate);
    EXPECT_TRUE(find("TEarly")->hasUpdate) << "inherited from its base";
    EXPECT_TRUE(find("TQuiet")->hasUpdate) << "a private override counts";
    EXPECT_FALSE(find("TQuiet")->hasLateUpdate);
    EXPECT_FALSE(find("TLinker")->hasUpdate);
    EXPECT_FALSE(find("Transform")->hasUpdate);
    EXPECT_TRUE(find("TScript")->hasLateUpdate);
}

TEST_F(Lifecycle, PrivateUpdateRuns) {
    loadScene("Main", json::parse(R"({"objects": [{"name": "Q",
        "components": [{"type": "TQuiet"}, {"type": "TLinker"}]}]})"));
    eng().stepFrames(2);
    // Two frames give exactly two lines, so the TLinker beside it adds none and the private
    // override is really called.
    EXPECT_EQ(journal(), (Lines{"quiet:update", "quiet:update"}));
}

// ---- deferred destroy and weak handles -------------------------------------------------

class Destroying : public EngineTest {};

TEST_F(Destroying, DestroyWaitsForTheEndOfTheFrame) {
    loadScene("Main", kLifecycleScene);
    eng().step(0.1f);
    Ref<GameObject> a = &object("A");
    Ref<GameObject> b = &object("A/B");
    Ref<TProbe> probe = &component<TProbe>("A");
    // D destroys A in its update, before A's turn would come again next frame.
    auto& killer = object("D").addComponent<TScript>();
    // Only one step may follow while this callback is set: in a second one the handle would be
    // dead and using it would throw.
    killer.onUpdate = [&](TScript& self) {
        self.engine().destroy(*a);
        EXPECT_TRUE(a) << "still there until the end of the frame";
        EXPECT_TRUE(a->destroyPending());
    };
    journal().clear();
    eng().step(0.1f);
    // The handles to the object, its child and its component turn false together at the end of the
    // step, though only the object was passed to destroy.
    EXPECT_FALSE(a);
    EXPECT_FALSE(b) << "children go with their parent";
    EXPECT_FALSE(probe);
    EXPECT_EQ(eng().find("A"), nullptr);
    EXPECT_EQ(notes("disable"), (Lines{"E:disable", "A:disable", "B:disable"}));
    EXPECT_EQ(notes("destroy"), (Lines{"E:destroy", "A:destroy", "B:destroy"}));
    // Disables of the frame come after its late updates.
    auto it = std::find(journal().begin(), journal().end(), "L:late");
    auto jt = std::find(journal().begin(), journal().end(), "A:disable");
    // Both searches run over the same journal, so the order of the iterators is the order of the
    // calls. That A:disable is present was checked above.
    EXPECT_LT(it, jt);
    // Using a dead handle raises a ContentError that can be caught, where a raw pointer would be
    // undefined behaviour.
    EXPECT_THROW(a->name(), engine::ContentError);
    EXPECT_THROW(*probe, engine::ContentError);
}

TEST_F(Destroying, ComponentDestroyLeavesTheObjectAndHidesTheComponentAtOnce) {
    loadScene("Main", kLifecycleScene);
    eng().step(0.1f);
    auto& b = object("A/B");
    Ref<TProbe> p = b.getComponent<TProbe>();
    eng().destroy(*p);
    // Between the request and the end of the frame the two views differ: a lookup on the object no
    // longer finds the component, but a handle taken earlier still reaches it.
    EXPECT_EQ(b.getComponent<TProbe>(), nullptr);
    EXPECT_TRUE(p);
    journal().clear();
    eng().step(0.1f);
    EXPECT_FALSE(p);
    EXPECT_EQ(notes("destroy"), (Lines{"B:destroy"}));
    EXPECT_EQ(b.components().size(), 1u) << "only the transform is left";
    EXPECT_TRUE(eng().find("A/B"));
    // The transform cannot be destroyed on its own.
    eng().destroy(b.transform());
    eng().step(0.1f);
    // The request for the transform is ignored without an error, so an object keeps its placement
    // for as long as it lives.
    EXPECT_EQ(b.components().size(), 1u);
}

TEST_F(Destroying, ObjectCreatedAndDestroyedInOneFrameNeverStarts) {
    loadScene("Main", json::parse(R"({"objects": [{"name": "Maker"}]})"));
    auto& maker = object("Maker").addComponent<TScript>();
    int frames = 0;
    maker.onUpdate = [&](TScript& self) {
        // The counter goes up as it is tested, so it reads 1 during the first frame and 2 during
        // the second. From the third frame on the script does nothing.
        if (frames++ > 1) return;
        // Deferred in the first frame, at once in the second: neither may start later.
        auto& o = self.engine().createObject(frames == 1 ? "Short" : "Shorter");
        o.addComponent<TProbe>().label = frames == 1 ? "S" : "T";
        if (frames == 1)
            self.engine().destroy(o);
        else
            self.engine().destroyImmediate(o);
    };
    // The two frames after the last creation are there to let a start that was wrongly kept in a
    // queue show up.
    eng().stepFrames(4);
    // Each object goes from enable straight to disable and destroy, with no start or update
    // between. The first two lines of each show "?" because the label is set only after
    // addComponent returns.
    EXPECT_EQ(journal(), (Lines{"?:awake", "?:enable", "S:disable", "S:destroy", "?:awake",
                                "?:enable", "T:disable", "T:destroy"}));
    EXPECT_EQ(eng().find("Short"), nullptr);
    EXPECT_EQ(eng().find("Shorter"), nullptr);
}

// Destroy calls are paired with awake: a component that never awoke has nothing to undo, so the
// object disappears without a line.
TEST_F(Destroying, HiddenObjectsThatNeverWokeGetNoDestroyCall) {
    loadScene("Main", kLifecycleScene);
    eng().destroy(object("C"));
    journal().clear();
    eng().step(0.1f);
    EXPECT_TRUE(notes("destroy").empty());
    EXPECT_EQ(eng().find("C"), nullptr);
}

TEST_F(Destroying, DestroyFromOnDestroyDoesNotFreeTwice) {
    loadScene("Main", json::parse(R"({"objects": [{"name": "Self"}, {"name": "Other"}]})"));
    auto& self = object("Self");
    auto& s = self.addComponent<TScript>();
    Ref<GameObject> other = &object("Other");
    s.onDestroyed = [&](TScript& me) {
        // Tearing down the own object again and a neighbour from inside the teardown.
        me.engine().destroyImmediate(me.gameObject());
        me.engine().destroy(*other);
    };
    eng().destroy(self);
    eng().step(0.1f);
    EXPECT_EQ(eng().find("Self"), nullptr);
    // The neighbour was queued while the end-of-frame teardown was already running, and it is
    // still gone after that same step. The queue therefore has to accept additions while it is
    // being worked off.
    EXPECT_FALSE(other);
}

TEST_F(Destroying, StaticHandleTestsFalseOnceItsSceneIsUnloaded) {
    const json single = json::parse(R"({"objects": [{"name": "S",
        "components": [{"type": "TSingleton"}]}]})");
    eng().scenes().registerScene("First", single);
    eng().scenes().registerScene("Second", json::parse(R"({"objects": [{"name": "X"}]})"));
    eng().scenes().setCatalogue({"First", "Second"});
    // loadNow switches before it returns, whereas load only records the request until the end of
    // the next step. That is why the checks below differ on either side of the step.
    eng().scenes().loadNow("First");
    ASSERT_TRUE(TSingleton::instance);
    EXPECT_EQ(&TSingleton::instance->gameObject(), eng().find("S"));
    eng().scenes().load("Second");
    EXPECT_TRUE(TSingleton::instance) << "the switch happens at the end of the frame";
    eng().step(0.1f);
    EXPECT_EQ(eng().scenes().activeName(), "Second");
    // The static variable outlives the scene, but the handle in it stops testing true once its
    // component is gone. get then gives null, while the arrow throws.
    EXPECT_FALSE(TSingleton::instance);
    EXPECT_EQ(TSingleton::instance.get(), nullptr);
    EXPECT_THROW(TSingleton::instance->gameObject(), engine::ContentError);

    // Kept across loads, it stays set.
    eng().scenes().load("First");
    eng().step(0.1f);
    ASSERT_TRUE(TSingleton::instance);
    // The object now stays through the next switch. Both the static and a separate copy of the
    // handle are checked, so a new instance put in its place would not pass for the kept one.
    eng().dontDestroyOnLoad(TSingleton::instance->gameObject());
    Ref<TSingleton> kept = TSingleton::instance;
    eng().scenes().load("Second");
    eng().step(0.1f);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(TSingleton::instance);
}

TEST_F(Destroying, HandlesOfReusedSlotsStayFalse) {
    std::vector<Ref<GameObject>> gone;
    // Creating and destroying at once frees storage that the second loop can fill again. An old
    // handle must then not come to point at one of the new objects, even if they share its slot.
    for (int i = 0; i < 50; ++i) {
        auto& o = eng().createObject("Temp");
        gone.push_back(&o);
        eng().destroyImmediate(o);
    }
    for (int i = 0; i < 50; ++i)
        eng().createObject("New");
    for (auto& r : gone)
        EXPECT_FALSE(r);
    Ref<GameObject> none;
    EXPECT_FALSE(none);
    // A handle that was never set behaves like a dead one: it tests false and throws when
    // followed.
    EXPECT_THROW(none.deref(), engine::ContentError);
}

// ---- content-error boundary ------------------------------------------------------------

struct FaultCase {
    // The fault runs as the script's update. The text holds only the end of the log line; the test
    // itself adds the scene, object, component and method in front of it.
    const char* name;
    std::function<void(TScript&)> fault;
    std::string what;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ContentErrors : public EngineTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ContentErrors, OneLinePerFaultAndTheFrameGoesOn) {
    loadScene("Play", json::parse(R"({"objects": [
        {"name": "Holder", "children": [{"name": "Inner"}]},
        {"name": "After", "components": [{"type": "TProbe", "label": "after"}]}]})"));
    auto& s = object("Holder/Inner").addComponent<TScript>();
    s.onUpdate = GetParam().fault;
    // The first step gets the starts out of the way and already raises the fault once. After
    // clearing, the second step must log it again, exactly once, which also shows that a component
    // that failed is not switched off.
    eng().step(0.1f);
    journal().clear();
    engine::log::clear();
    eng().step(0.1f);
    EXPECT_EQ(engine::log::lines(),
              (Lines{"content error: scene Play, object Holder/Inner, component TScript, method "
                     "Update: " +
                     GetParam().what}));
    // The exception ends only the update of the script that raised it. The probe on the other
    // object still gets its update and its late update in the same frame.
    EXPECT_EQ(notes("update"), (Lines{"after:update"})) << "the next component still runs";
    EXPECT_EQ(notes("late"), (Lines{"after:late"}));
}

INSTANTIATE_TEST_SUITE_P(
    Engine, ContentErrors,
    ::testing::Values(FaultCase{"AbsentHandle",
                                [](TScript&) {
                                    Ref<GameObject> none;
                                    none->setActive(false);
                                },
                                "reference to GameObject is not set or its target is gone"},
                      FaultCase{"IndexOutOfRange", [](TScript& s) { s.gameObject().child(3); },
                                "index 3 outside children of 0"},
                      FaultCase{"CheckedList",
                                [](TScript&) {
                                    std::vector<int> v{1, 2};
                                    // The last argument is the name used for the list in the
                                    // message, so the log can say which list was indexed wrongly.
                                    engine::item(v, -1, "spots");
                                },
                                "index -1 outside spots of 2"},
                      FaultCase{"BadNumberText", [](TScript&) { engine::parseInt("12a", "level"); },
                                "level \"12a\" is not a whole decimal number"},
                      FaultCase{"MissingScene",
                                [](TScript&) { engine::engine().scenes().load("Nowhere"); },
                                "scene \"Nowhere\" is not in the build"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Lifecycle, FaultInABindingIsLoggedAndTheNextBindingRuns) {
    eng().scenes().setCatalogue({"Main"});
    eng().scenes().registerScene("Main", json::parse(R"({"objects": [
        {"name": "A", "components": [{"type": "TProbe", "label": "A"}]}]})"));
    eng().scenes().loadNow("Main");
    // A fault in a binding's call: logged with its method and the next binding still runs.
    engine::Event ev;
    // Four bindings in a fixed order: one that throws, one that works, one with an empty component
    // name, which is resolved by the method alone, and one whose method does not exist. The
    // journal shows the two that worked, the log the two that failed.
    ev.add(object("A"), "TProbe", "Fail");
    ev.add(object("A"), "TProbe", "Poke");
    ev.add(object("A"), "", "PokeWith", 4);
    ev.add(object("A"), "TProbe", "Missing");
    engine::log::clear();
    journal().clear();
    // Invoking does not throw to its caller; each failed binding becomes a log line and the loop
    // goes on.
    ev.invoke();
    EXPECT_EQ(journal(), (Lines{"A:poke", "A:poke4"}));
    ASSERT_EQ(engine::log::lines().size(), 2u);
    EXPECT_EQ(engine::log::lines()[0],
              "content error: scene Main, object A, component TProbe, method Fail: poked too hard");
    EXPECT_NE(engine::log::lines()[1].find("has no TProbe with method Missing"), std::string::npos);
}

TEST_F(Lifecycle, BindingsThatRaiseEachOtherWithoutEndAreCutOffWithOneLine) {
    loadScene("Main",
              json::parse(R"({"objects": [{"name": "Loop", "components": [{"type": "TLinker",
        "onPoke": [{"target": "Loop", "component": "TLinker", "method": "Fire"},
                   {"target": "Loop", "component": "TLinker", "method": "Fire"}]}]}]})"));
    auto& linker = component<TLinker>("Loop");
    engine::log::clear();
    journal().clear();
    // Each Fire raises the event again, and with two bindings the number of calls doubles at each
    // level: 16 levels would already be 65,536 calls. Limiting only the depth would not keep the
    // total small, so the limit of 1000 below needs the whole burst to be dropped.
    linker.onPoke.invoke();
    EXPECT_EQ(engine::log::lines(),
              (Lines{"content error: scene Main, binding: bindings raise each "
                     "other without end; the rest is skipped"}));
    EXPECT_GT(journal().size(), 15u);
    EXPECT_LE(journal().size(), 1000u);
    // The next event starts afresh.
    linker.onPoke.bindings.resize(1);
    linker.onPoke.bindings[0].method = "Nope";
    engine::log::clear();
    journal().clear();
    linker.Fire();
    EXPECT_EQ(journal(), (Lines{"fire"}));
    EXPECT_EQ(contentErrors().size(), 1u) << "only the missing method";
}

TEST_F(Lifecycle, ObjectValueHoldingAComponentsHandleReadsAsUnset) {
    loadScene("Main", kLifecycleScene);
    auto& probe = component<TProbe>("A");
    // Wraps a component's handle as if it were an object's. It must read as unset and not be taken
    // for an object, and the same goes for a handle that matches nothing alive. A value of another
    // kind, such as a number, is an error instead.
    const engine::Value v{engine::ObjectHandle{probe.handle()}};
    EXPECT_EQ(engine::objectFromValue(v), nullptr);
    EXPECT_EQ(engine::objectFromValue(engine::Value{engine::ObjectHandle{{12345678, 3}}}), nullptr);
    EXPECT_THROW(engine::objectFromValue(engine::Value{3}), engine::ContentError);
    engine::Event ev;
    // Filled in directly because the target is deliberately a component's handle. The invoke has
    // to log one error and return.
    ev.bindings.push_back({probe.handle(), "TProbe", "Poke", {}});
    engine::log::clear();
    ev.invoke();
    EXPECT_EQ(contentErrors().size(), 1u);
}

TEST_F(Lifecycle, CallsAndMessagesByName) {
    loadScene("Main", kLifecycleScene);
    journal().clear();
    auto& a = component<TProbe>("A");
    EXPECT_TRUE(a.call("Poke"));
    EXPECT_TRUE(a.call("PokeWith", 3));
    // An unknown method is reported by the return value, but a known method with an argument of
    // the wrong type throws. Callers can thus probe for a method without hiding a bad call.
    EXPECT_FALSE(a.call("Nope"));
    EXPECT_THROW(a.call("PokeWith", "three"), engine::ContentError);
    EXPECT_TRUE(object("A").sendMessage("Poke")); // both probes on A
    EXPECT_FALSE(object("A").sendMessage("Nope"));
    // The message reaches A before E, which is the order of the components on the object and not
    // their execution order. The calls that failed left no line.
    EXPECT_EQ(journal(), (Lines{"A:poke", "A:poke3", "A:poke", "E:poke"}));
}

} // namespace
