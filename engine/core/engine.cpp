/*
 * Runs the frame loop and owns the object trees, subsystems and component lists it drives. A step
 * moves the clocks, runs stage hooks, starts and updates components, then carries out queued
 * destroys, the preference save and the scene switch. Changes to the trees set structureDirty_ or
 * queue handles that a later point of the frame picks up, so component code may create and destroy
 * objects in the middle of a pass. Passes resolve each handle just before its call, because an
 * earlier call may have destroyed the component. g_current decides which engine shortcuts such as
 * engine() reach.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <chrono>

#include "engine/core/path.h"
#include "engine/core/scenes.h"
#include "engine/core/scheduler.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
using Clock = std::chrono::steady_clock;
} // namespace

namespace systems {
namespace {
// A function-local static is built on first use, so static initialisers in other source files can
// register systems whatever order they run in.
std::vector<std::pair<std::type_index, Factory>>& registry() {
    static std::vector<std::pair<std::type_index, Factory>> r;
    return r;
}
} // namespace
void add(std::type_index type, Factory factory) {
    // Repeated types are kept here; the Engine constructor skips the later ones, so the first
    // registration wins.
    registry().emplace_back(type, std::move(factory));
}
const std::vector<std::pair<std::type_index, Factory>>& all() { return registry(); }
} // namespace systems

// config_ is declared before random_ and prefs_ and so is initialised first, which lets both read
// from the member after the parameter has been moved away.
Engine::Engine(Config config)
    : config_(std::move(config)), random_(config_.seed), prefs_(config_.dataDir) {
    // Engines may nest: the one that was current is remembered and made current again by the
    // destructor.
    previous_ = g_current;
    g_current = this;
    // The scheduler and scenes exist before the factories run, because each factory receives this
    // engine and may already use them.
    scheduler_ = std::make_unique<Scheduler>(*this);
    scenes_ = std::make_unique<Scenes>(*this);
    for (auto& [type, factory] : systems::all()) {
        // The type can be present already if it was registered twice or if an earlier factory
        // asked for it through system<T>().
        if (systems_.count(type)) continue;
        auto sys = factory(*this);
        // systems_ is unordered, so this list is what records creation order for the teardown.
        systemOrder_.push_back(sys.get());
        systems_.emplace(type, std::move(sys));
    }
    if (!config_.contentDir.empty()) scenes_->loadCatalogue();
}

// The order matters: objects go first, since their teardown calls use the scheduler, hooks and
// systems. Preferences are flushed after those calls so that values set in OnDisable or OnDestroy
// are kept.
Engine::~Engine() {
    // Teardown calls that use engine() must reach this engine, even if another one is current at
    // the moment.
    g_current = this;
    unloadSceneObjects();
    unloadRoots(persistentRoots_);
    // Quitting keeps what changed since the last frame, teardown calls included.
    if (prefs_.dirty()) prefs_.flush();
    scheduler_.reset();
    hooks_.clear();
    // Systems go last, newest first: components may have used them until now.
    for (auto it = systemOrder_.rbegin(); it != systemOrder_.rend(); ++it)
        for (auto& [t, s] : systems_)
            if (s.get() == *it) s.reset();
    systems_.clear();
    g_current = previous_;
}

Engine& Engine::current() {
    if (!g_current) contentError("no engine is running");
    return *g_current;
}
Engine* Engine::currentOrNull() { return g_current; }

// The object's own engine does the work, which need not be the current one.
void destroy(GameObject& object) { object.engine().destroy(object); }
void destroy(Component& component) { component.engine().destroy(component); }

void Engine::setScreenSize(int w, int h) {
    config_.screenWidth = w;
    config_.screenHeight = h;
}

// ---- frame loop -----------------------------------------------------------------------

void Engine::step(float dt) {
    // One engine may be stepped from inside another's frame, so the outer one is put back at the
    // end.
    Engine* outer = g_current;
    g_current = this;
    const auto t0 = Clock::now();
    waitMicros_ = 0;
    // A negative dt counts as zero, so unscaled time never runs backwards.
    if (dt < 0) dt = 0;
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    // A paused application (in the background, under a full-screen ad) gets no game time:
    // on a phone no frame runs then. Real time goes on, and frames still draw what covers it.
    time_.deltaTime = paused_ ? 0 : dt * time_.timeScale;
    // With dt 0.02 and timeScale 0.5, unscaledTime grows by 0.02 and time by 0.01; while paused,
    // time grows by 0.
    time_.time += time_.deltaTime;
    ++time_.frame;

    runHooks(Stage::Input);
    runHooks(Stage::Physics);
    // Starts come before updates, so a component started here also gets its first Update in this
    // frame. One queued during the updates waits for the next frame.
    callStarts();
    callUpdates(false);
    scheduler_->runDelayed();
    scheduler_->runSequences(false);
    runHooks(Stage::Tweens);
    callUpdates(true);
    runHooks(Stage::Late);
    const auto t1 = Clock::now();
    runHooks(Stage::Render);
    const auto t2 = Clock::now();
    // Sequences waiting for the end of the frame run after drawing but before the queued destroys,
    // so objects marked with destroy() this frame can still be reached.
    scheduler_->runSequences(true);
    flushDestroys();
    // Saving after the destroys puts values written by OnDisable and OnDestroy into this frame's
    // save.
    if (prefs_.dirty()) prefs_.save();
    scenes_->afterFrame();
    runHooks(Stage::AfterScene);
    const auto t3 = Clock::now();
    // Drawing, from t1 to t2, is left out. For example, 3000 before it, 500 after it and 200 of
    // reported waiting give 3300 microseconds.
    lastUpdateMicros_ =
        std::max(0.0, std::chrono::duration<double, std::micro>((t1 - t0) + (t3 - t2)).count() -
                          waitMicros_);
    // Stepped runs hold the frame's saved values on disk before the step returns; a real-time
    // frame never waits for its write, so the wait is not the frame's cost.
    prefs_.settle();
    // With no outer engine this one stays current, so code that runs between frames can still use
    // the shortcuts.
    g_current = outer ? outer : this;
}

void Engine::stepFrames(int frames, float dt) {
    // The quit flag is read before each step: the frame that asks to quit runs to its end and the
    // remaining ones are skipped.
    for (int i = 0; i < frames && !quitRequested_; ++i)
        step(dt);
}

void Engine::stepSeconds(float seconds, float dt) {
    // Rounds to the nearest whole frame: 1 second at dt 0.3 is 3.33, plus 0.5 is 3.83, so 3 frames
    // run and cover 0.9 seconds.
    const int frames = static_cast<int>(seconds / dt + 0.5f);
    stepFrames(frames, dt);
}

// Ids count up from 1 and are not reused, so an old id cannot remove a newer hook.
int Engine::addHook(Stage stage, std::function<void()> fn) {
    hooks_.push_back({nextHookId_, stage, std::move(fn)});
    return nextHookId_++;
}

void Engine::removeHook(int id) {
    hooks_.erase(
        std::remove_if(hooks_.begin(), hooks_.end(), [id](const Hook& h) { return h.id == id; }),
        hooks_.end());
}

void Engine::runHooks(Stage stage) {
    // The size is read again on each turn, so a hook added for this stage during the pass also
    // runs in it. Indexing stays valid when the vector grows, where an iterator would not.
    for (size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].stage != stage) continue;
        auto fn = hooks_[i].fn; // a hook may add hooks
        try {
            fn();
        } catch (const std::exception& e) {
            // A failing hook is logged without a component, and the hooks after it still run.
            reportContentError(nullptr, "frame hook", e.what());
        }
    }
}

void Engine::rebuildOrder() {
    // Every component in hierarchy order, then stably by execution order. A washing or a
    // braid frame that adds or drops objects rebuilds this, so the type of each component
    // is read once here, not at every comparison of the sort.
    struct Entry {
        int order;
        Component* c;
        const TypeInfo* type;
    };
    std::vector<Entry> all;
    all.reserve(ordered_.size() + 16);
    std::vector<GameObject*> stack;
    // Walks depth first with an explicit stack, so deep trees do not use up the call stack.
    auto walkFrom = [&](GameObject& root) {
        stack.push_back(&root);
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            for (auto& c : o->components_) {
                const TypeInfo& t = c->type();
                all.push_back({t.executionOrder, c.get(), &t});
            }
            // Children are pushed in reverse so that the first child is popped first and its whole
            // subtree comes before the second child.
            for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
                stack.push_back(it->get());
        }
    };
    for (auto& r : sceneRoots_)
        walkFrom(*r);
    for (auto& r : persistentRoots_)
        walkFrom(*r);
    // Stability keeps hierarchy order among equals: A(0), B(-10), C(0) becomes B, A, C.
    std::stable_sort(all.begin(), all.end(),
                     [](const Entry& a, const Entry& b) { return a.order < b.order; });
    ordered_.clear();
    updaters_.clear();
    lateUpdaters_.clear();
    for (const Entry& e : all) {
        // Inactive and disabled components are listed too; the passes check their state at call
        // time, so switching one on or off needs no rebuild.
        ordered_.push_back(e.c);
        if (e.type->hasUpdate) updaters_.push_back(e.c);
        if (e.type->hasLateUpdate) lateUpdaters_.push_back(e.c);
    }
    structureDirty_ = false;
}

void Engine::callStarts() {
    if (pendingStart_.empty()) return;
    // The queue is moved out first, so components that become ready during a Start land in a fresh
    // queue for the next call.
    std::vector<Handle> order = std::move(pendingStart_);
    pendingStart_.clear();
    sortByOrder(order);
    for (auto h : order) {
        auto* c = static_cast<Component*>(handles::resolve(h));
        // A handle may be queued twice, and started_ lets only the first through. A component that
        // is inactive by now is dropped; enabling it later queues it again.
        if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
        // Set before the call, so a Start that throws is logged once and not tried again.
        c->started_ = true;
        guarded(c, "Start", [&] { c->start(); });
    }
}

// Execution order, then creation order; gone handles sort last and are skipped by callers.
void Engine::sortByOrder(std::vector<Handle>& list) const {
    struct Key {
        Handle h;
        int order;
        uint64_t sequence;
    };
    std::vector<Key> keys;
    keys.reserve(list.size());
    for (auto h : list) {
        auto* c = static_cast<Component*>(handles::resolve(h));
        // Handles whose component is gone are left out, so the list can come back shorter than it
        // went in.
        if (!c) continue;
        keys.push_back({h, c->type().executionOrder, c->sequence_});
    }
    // As (order, sequence) pairs, (0,7), (-5,9), (0,3) come out as (-5,9), (0,3), (0,7).
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.sequence < b.sequence;
    });
    list.clear();
    for (auto& k : keys)
        list.push_back(k.h);
}

void Engine::callUpdates(bool late) {
    if (structureDirty_) rebuildOrder();
    // The lists hold raw pointers; anything destroyed at once during the pass is skipped by
    // its handle, so take handles of the current list first.
    const auto& list = late ? lateUpdaters_ : updaters_;
    passHandles_.clear();
    // Components that have not started are left out, and those added during the pass are not in
    // this snapshot, so neither gets an update before its Start.
    for (auto* c : list)
        if (c->started_) passHandles_.push_back(c->handle());
    auto pass = std::move(passHandles_); // a nested pass gets a list of its own
    for (auto h : pass) {
        auto* c = static_cast<Component*>(handles::resolve(h));
        // The state is checked again here because an earlier call in this pass may have destroyed
        // or disabled the component.
        if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
        if (late)
            guarded(c, "LateUpdate", [&] { c->lateUpdate(); });
        else
            guarded(c, "Update", [&] { c->update(); });
    }
    // Hands the buffer back so the next pass can reuse its capacity.
    passHandles_ = std::move(pass);
}

// ---- lifecycle ------------------------------------------------------------------------

namespace {
uint64_t nextSequence() {
    // Numbering starts at 1, which leaves 0 to mean that a component has no number yet. The
    // counter is shared by the engines of the process.
    static uint64_t sequence = 0;
    return ++sequence;
}
} // namespace

// Brings one component as far through Awake, OnEnable and the start queue as its state allows. The
// flags on the component make repeated calls harmless, so this serves both a new component and one
// switched on again.
void Engine::componentAdded(Component& c) {
    // Only a component new to the engine changes the update lists; one switched on again
    // (setEnabled) is in them already, so it costs no reorder.
    if (c.sequence_ == 0) {
        c.sequence_ = nextSequence();
        structureDirty_ = true;
    }
    GameObject& o = c.gameObject();
    if (o.engine_ != this || o.destroyPending_) return;
    // Components in a tree still being built stop here; wakeAndEnable handles them once the tree
    // is live and active.
    if (!o.activeInHierarchy() || !isLive(o)) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        guarded(&c, "Awake", [&] { c.awake(); });
    }
    // Both conditions are read after Awake, which may have disabled the component or hidden its
    // object.
    if (c.enabled_ && !c.enableCalled_ && o.activeInHierarchy()) {
        c.enableCalled_ = true;
        guarded(&c, "OnEnable", [&] { c.onEnable(); });
    }
    if (!c.started_ && c.enabled_) pendingStart_.push_back(c.handle());
}

// Only the root's flag counts, so setting live_ on a root turns lifecycle calls on for its whole
// tree at once.
bool Engine::isLive(const GameObject& o) const {
    const GameObject* root = &o;
    while (root->parent_)
        root = root->parent_;
    return root->live_;
}

void Engine::activateTree(GameObject& object) {
    if (!isLive(object)) return;
    wakeAndEnable({&object});
}

// Wakes, then enables, the components of the trees' active objects in execution order, and
// queues their starts for the next update.
void Engine::wakeAndEnable(const std::vector<GameObject*>& roots) {
    std::vector<Handle> hs;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        // An inactive object hides its whole subtree, so the walk stops; those components wake
        // when the object is activated.
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components_)
            hs.push_back(c->handle());
        for (auto& ch : o.children_)
            walk(*ch);
    };
    for (auto* r : roots)
        walk(*r);
    sortByOrder(hs);
    for (auto h : hs) {
        auto* c = static_cast<Component*>(handles::resolve(h));
        // enabled_ is not asked here: a disabled component on an active object still gets Awake,
        // but no OnEnable or Start until it is switched on.
        if (!c || c->awoken_ || !c->gameObject().activeInHierarchy()) continue;
        c->awoken_ = true;
        guarded(c, "Awake", [&] { c->awake(); });
    }
    // A second loop, so that each Awake of the batch has run before the first OnEnable and
    // components can rely on one another's setup.
    for (auto h : hs) {
        auto* c = static_cast<Component*>(handles::resolve(h));
        if (!c || !c->enabled_ || c->enableCalled_ || !c->gameObject().activeInHierarchy())
            continue;
        c->enableCalled_ = true;
        guarded(c, "OnEnable", [&] { c->onEnable(); });
        if (!c->started_) pendingStart_.push_back(c->handle());
    }
}

void Engine::deactivateTree(GameObject& object) {
    std::vector<Handle> hs;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        for (auto& c : o.components_)
            hs.push_back(c->handle());
        // A child that is itself switched off was hidden before this call, so its subtree needs no
        // second OnDisable. The top object is walked without that test, as its own flag may
        // already be off.
        for (auto& ch : o.children_)
            if (ch->activeSelf_) walk(*ch);
    };
    walk(object);
    sortByOrder(hs);
    for (auto h : hs) {
        auto* c = static_cast<Component*>(handles::resolve(h));
        if (!c) continue;
        scheduler_->stop(*c, nullptr, 0); // hidden objects stop their sequences
        // OnDisable is paired with an earlier OnEnable; clearing the flag first keeps a nested
        // call from sending it twice.
        if (!c->enableCalled_) continue;
        c->enableCalled_ = false;
        guarded(c, "OnDisable", [&] { c->onDisable(); });
    }
}

void Engine::runSceneAwake(const std::vector<GameObject*>& newRoots) {
    // The roots are all made live before any Awake, so an Awake that touches an object under
    // another new root finds it live.
    for (auto* r : newRoots)
        r->live_ = true;
    // Every wake of the load, then every enable; starts come with the first frame.
    wakeAndEnable(newRoots);
    structureDirty_ = true;
}

// ---- objects --------------------------------------------------------------------------

GameObject& Engine::createObject(const std::string& name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(*this, name);
    // Taken before ownership moves on; moving the unique_ptr does not move the object, so the
    // reference stays valid.
    GameObject& ref = *obj;
    ref.attach(std::move(obj), parent);
    ref.refreshActive();
    structureDirty_ = true;
    return ref;
}

void Engine::adoptRoot(std::unique_ptr<GameObject> root, bool persistent) {
    root->parent_ = nullptr;
    root->persistent_ = persistent;
    // During a build or a copy loading_ is above zero and the root stays not live, which holds
    // back lifecycle calls for its components.
    if (!root->live_ && !loading_) root->live_ = true;
    (persistent ? persistentRoots_ : sceneRoots_).push_back(std::move(root));
    structureDirty_ = true;
}

// Passes ownership to the caller, or returns null when the object is not in either root list.
std::unique_ptr<GameObject> Engine::detachRoot(GameObject& root) {
    for (auto* list : {&sceneRoots_, &persistentRoots_})
        for (auto it = list->begin(); it != list->end(); ++it)
            if (it->get() == &root) {
                auto self = std::move(*it);
                list->erase(it);
                structureDirty_ = true;
                return self;
            }
    return nullptr;
}

void Engine::dontDestroyOnLoad(GameObject& object) {
    // Persistence belongs to whole trees: given a nested object, this climbs to its root and keeps
    // everything under it.
    GameObject* root = &object;
    while (root->parent_)
        root = root->parent_;
    if (root->persistent_) return;
    auto self = detachRoot(*root);
    if (!self) return;
    std::function<void(GameObject&)> mark = [&](GameObject& o) {
        o.persistent_ = true;
        for (auto& c : o.children_)
            mark(*c);
    };
    mark(*self);
    persistentRoots_.push_back(std::move(self));
    structureDirty_ = true;
}

std::vector<GameObject*> Engine::roots() const {
    std::vector<GameObject*> out;
    out.reserve(sceneRoots_.size() + persistentRoots_.size());
    for (auto& r : sceneRoots_)
        out.push_back(r.get());
    for (auto& r : persistentRoots_)
        out.push_back(r.get());
    return out;
}

GameObject* Engine::find(const std::string& path) const {
    if (path.empty()) return nullptr;
    auto slash = path.find('/');
    path::Segment first;
    if (!path::parseSegment(std::string_view(path).substr(0, slash), first)) return nullptr;
    GameObject* root = nullptr;
    // Counts only roots whose name matches. With roots A, B, A, index 1 picks the third, since the
    // first A is seen as 0 and B is not counted.
    int seen = 0;
    for (auto* r : roots())
        if (r->name() == first.name && seen++ == first.index) {
            root = r;
            break;
        }
    if (!root || slash == std::string::npos) return root;
    // The rest of the path after the first slash is resolved below the chosen root.
    return root->findChild(path.substr(slash + 1));
}

// Returns the first match, depth first and in the order of roots(). Without includeInactive an
// inactive object cuts off its whole subtree.
GameObject* Engine::findByName(const std::string& name, bool includeInactive) const {
    GameObject* found = nullptr;
    std::function<bool(GameObject&)> walk = [&](GameObject& o) {
        if (!includeInactive && !o.activeInHierarchy()) return false;
        if (o.name() == name) {
            found = &o;
            return true;
        }
        for (auto& c : o.children_)
            if (walk(*c)) return true;
        return false;
    };
    for (auto* r : roots())
        if (walk(*r)) break;
    return found;
}

std::vector<Component*> Engine::findComponents(const TypeInfo& type, bool includeInactive) const {
    std::vector<Component*> out;
    for (auto* r : roots())
        r->collect(type, includeInactive, out);
    return out;
}

void Engine::destroy(GameObject& object) {
    if (object.destroyPending_) return;
    object.destroyPending_ = true;
    // A handle is queued, not a pointer, because destroyImmediate may remove the object before the
    // queue is flushed.
    pendingDestroyObjects_.push_back(object.handle());
}

void Engine::destroy(Component& component) {
    // An object's transform cannot be removed by itself; such a request is ignored.
    if (component.destroyPending_ || &component == component.owner_->transform_) return;
    component.destroyPending_ = true;
    pendingDestroyComponents_.push_back(component.handle());
}

// Sends OnDisable, then OnDestroy, over the whole tree and only then frees it, so teardown code
// can still reach its siblings, parents and children. Callers must not use the reference
// afterwards.
void Engine::destroyImmediate(GameObject& object) {
    // A teardown call (OnDisable, OnDestroy) may destroy the same tree again: the outer call
    // finishes it.
    if (object.destroying_) return;
    object.destroyPending_ = true;
    std::vector<Handle> hs;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        o.destroyPending_ = true;
        o.destroying_ = true;
        for (auto& c : o.components_)
            hs.push_back(c->handle());
        for (auto& ch : o.children_)
            walk(*ch);
    };
    walk(object);
    // In an inactive tree OnDisable was already sent when it was hidden.
    if (object.activeInHierarchy()) deactivateTree(object);
    sortByOrder(hs);
    for (auto h : hs)
        if (auto* c = static_cast<Component*>(handles::resolve(h)); c && c->awoken_) {
            // OnDestroy goes only to components that had Awake; clearing the flag before the call
            // prevents a second one.
            c->awoken_ = false;
            guarded(c, "OnDestroy", [&] { c->onDestroy(); });
        }
    auto self = object.detach();
    // The update lists still hold raw pointers into this tree, so they must be rebuilt before they
    // are read again.
    structureDirty_ = true;
    self.reset();
}

void Engine::flushDestroys() {
    // Teardown calls may queue more destroys, which the next round takes. The limit stops objects
    // that keep creating and destroying others from hanging the frame; what remains stays queued
    // for the next flush.
    for (int round = 0; round < 16; ++round) {
        if (pendingDestroyObjects_.empty() && pendingDestroyComponents_.empty()) return;
        auto comps = std::move(pendingDestroyComponents_);
        pendingDestroyComponents_.clear();
        for (auto h : comps) {
            auto* c = static_cast<Component*>(handles::resolve(h));
            if (!c) continue;
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                guarded(c, "OnDisable", [&] { c->onDisable(); });
            }
            if (c->awoken_) guarded(c, "OnDestroy", [&] { c->onDestroy(); });
            auto& list = c->owner_->components_;
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->get() == c) {
                    // Erasing frees the component, so c must not be used after this.
                    list.erase(it);
                    break;
                }
            structureDirty_ = true;
        }
        auto objs = std::move(pendingDestroyObjects_);
        pendingDestroyObjects_.clear();
        // An object that went with its parent earlier in this list no longer resolves and is
        // skipped.
        for (auto h : objs)
            if (auto* o = static_cast<GameObject*>(handles::resolve(h))) destroyImmediate(*o);
    }
}

void Engine::unloadSceneObjects() { unloadRoots(sceneRoots_); }

void Engine::unloadRoots(std::vector<std::unique_ptr<GameObject>>& list) {
    auto roots = std::move(list);
    list.clear();
    // Put them back one by one so destroyImmediate can find and detach them.
    for (auto& r : roots) {
        if (!r) continue;
        GameObject& ref = *r;
        list.push_back(std::move(r));
        destroyImmediate(ref);
    }
    // Roots that teardown calls added to this list meanwhile are dropped as well.
    list.clear();
    structureDirty_ = true;
    // The unloaded scene's sequences go now, not at the next frame's pass: every later
    // switch of an object would otherwise walk them.
    if (!scheduler_->inPass) scheduler_->compact();
}

GameObject& Engine::instantiate(const GameObject& original, GameObject* parent) {
    // Copy the tree without lifecycle, then remap references into the copy, then wake it.
    std::vector<std::pair<const GameObject*, GameObject*>> pairs;
    // Keeps a new root from going live, so nothing wakes before its fields are filled in.
    ++loading_;
    std::function<GameObject&(const GameObject&, GameObject*)> copyTree =
        [&](const GameObject& src, GameObject* dstParent) -> GameObject& {
        GameObject& dst = createObject(src.name_, dstParent);
        dst.tag_ = src.tag_;
        dst.activeSelf_ = src.activeSelf_;
        dst.transform_->localPosition_ = src.transform_->localPosition_;
        dst.transform_->localEuler_ = src.transform_->localEuler_;
        dst.transform_->localScale_ = src.transform_->localScale_;
        // Remembers which copy belongs to which original; the second pass needs the complete list,
        // since a field may refer to an object copied later.
        pairs.emplace_back(&src, &dst);
        for (auto& c : src.components_) {
            // createObject already gave the copy a transform, whose values were set above.
            if (c.get() == src.transform_) continue;
            if (!c->type().create) continue;
            auto copy = c->type().create();
            copy->owner_ = &dst;
            copy->enabled_ = c->enabled_;
            dst.components_.push_back(std::move(copy));
        }
        for (auto& ch : src.children_)
            copyTree(*ch, &dst);
        return dst;
    };
    GameObject& root = copyTree(original, parent);
    // References inside the original tree are redirected, others are kept: if A with child B is
    // copied, a field holding B gets the new B, while one holding an outside C still holds C.
    // Lists are searched to any depth.
    auto remap = [&](Value& v, auto& self) -> void {
        if (auto* h = std::get_if<ObjectHandle>(&v.data)) {
            for (auto& [s, d] : pairs)
                if (s->handle() == h->handle) {
                    h->handle = d->handle();
                    break;
                }
        } else if (auto* l = std::get_if<ValueList>(&v.data)) {
            for (auto& e : l->items)
                self(e, self);
        }
    };
    for (auto& [src, dst] : pairs) {
        size_t ci = 0;
        for (auto& c : src->components_) {
            if (c.get() == src->transform_ || !c->type().create) continue;
            // Slot 0 of the copy is its transform. For a source of transform, X, Y without create,
            // Z, the copy holds transform, X, Z, so X maps to 1 and Z to 2. The skip test above
            // must match the one in copyTree or fields go to the wrong component.
            Component* copy = dst->components_[++ci].get();
            for (const FieldInfo* f : c->type().allFields()) {
                if (f->isStatic) continue;
                // Caught per field, so one that cannot be copied is logged and the rest are still
                // set.
                try {
                    Value v = f->get(c.get());
                    remap(v, remap);
                    f->set(copy, v);
                } catch (const std::exception& e) {
                    reportContentError(copy, f->name, std::string("copy: ") + e.what());
                }
            }
        }
    }
    --loading_;
    // Under a parent the copy follows the liveness of the tree it joined, so only a copy that is
    // itself a root needs the flag.
    if (!parent) root.live_ = true;
    root.refreshActive();
    std::function<void(GameObject&)> seq = [&](GameObject& o) {
        for (auto& c : o.components_)
            componentSequence(*c);
        for (auto& ch : o.children_)
            seq(*ch);
    };
    // The copies were put into components_ directly and have no numbers yet. Numbering them in
    // tree order before the wake gives sortByOrder its tie-break.
    seq(root);
    if (isLive(root) && root.activeInHierarchy()) activateTree(root);
    structureDirty_ = true;
    return root;
}

void Engine::componentSequence(Component& c) {
    if (c.sequence_ == 0) c.sequence_ = nextSequence();
}

// ---- application ----------------------------------------------------------------------

void Engine::setApplicationPaused(bool paused) {
    // Repeating the current state does nothing, so components hear of each change once.
    if (paused_ == paused) return;
    paused_ = paused;
    // Flushed at once because no later frame may come to save it.
    if (paused) prefs_.flush();
    if (structureDirty_) rebuildOrder();
    std::vector<Handle> hs;
    for (auto* c : ordered_)
        hs.push_back(c->handle());
    // Goes to awake components even when they are disabled or their object is inactive.
    for (auto h : hs)
        if (auto* c = static_cast<Component*>(handles::resolve(h)); c && c->awoken_)
            guarded(c, "OnApplicationPause", [&] { c->onApplicationPause(paused); });
}

size_t Engine::objectCount() const {
    size_t n = 0;
    std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
        ++n;
        for (auto& c : o.children_)
            walk(*c);
    };
    for (auto* r : roots())
        walk(*r);
    return n;
}

size_t Engine::componentCount() const {
    size_t n = 0;
    std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
        // Transforms are part of components_ and so are counted too.
        n += o.components_.size();
        for (auto& c : o.children_)
            walk(*c);
    };
    for (auto* r : roots())
        walk(*r);
    return n;
}

size_t Engine::coroutineCount() const { return scheduler_->sequenceCount(); }
size_t Engine::delayedCallCount() const { return scheduler_->delayedCount(); }

void Engine::reportContentError(const Component* c, const std::string& member,
                                const std::string& what) {
    // scenes_ is still null while the constructor builds the scheduler, so the scene name is then
    // left blank.
    std::string line = "content error: scene " + (scenes_ ? scenes_->activeName() : std::string());
    if (c && c->owner_) {
        line += ", object " + c->owner_->path() + ", component " + c->type().name;
    }
    if (!member.empty()) {
        // A name found among the type's fields is labelled a field, otherwise a method. Without a
        // component it stands bare, as in ", frame hook".
        const bool isField = c && c->type().findField(member);
        line += ", " + std::string(c ? (isField ? "field " : "method ") : "") + member;
    }
    line += ": " + what;
    log::warn(line);
}

// The running engine's clock as static fields (Time.timeScale, Time.unscaledTime...), for the
// driver and tests. Not a component anything places; the type only carries the fields.
namespace reflected {
class Time final : public Component {
    SALON_COMPONENT(Time)
};
SALON_REFLECT(Time, r) {
    // Negative scales written here become 0, so a written -2 stops scaled time instead of
    // reversing it.
    r.staticProperty<float>(
        "timeScale", [] { return engine::time().timeScale; },
        [](float v) { engine::time().timeScale = std::max(0.0f, v); });
    // The clock is kept as a double and narrowed to float for reading; writing raises a content
    // error.
    r.staticProperty<float>(
        "time", [] { return static_cast<float>(engine::time().time); },
        [](float) { contentError("Time.time is read only"); });
    r.staticProperty<float>(
        "unscaledTime", [] { return static_cast<float>(engine::time().unscaledTime); },
        [](float) { contentError("Time.unscaledTime is read only"); });
}
} // namespace reflected

} // namespace engine
