/*
 * Turns queued pointer actions into reports to pointer layers and world objects, once a frame at
 * the input stage. A press belongs either to the layer covering its point (pressLayer_) or to the
 * world object hit (pressed_), and later moves and the release follow that owner wherever the
 * pointer goes. Layers are asked first, so a covered point never reaches the world on a press.
 * Drag and Over are told after the queue is drained, from the final pointer position, so several
 * moves in one frame make one report.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/draw/camera.h"
#include "engine/physics/physics.h"

namespace engine::input {

namespace {

enum class Report { Down, Drag, Up, Click, Over };

// The enabled components of the object hear it; a handler may destroy or hide anything.
void tell(Engine& e, GameObject& o, Report kind, const PointerEvent& ev) {
    // Handles are gathered first because a handler may change the component list during the walk.
    // Each is resolved just before its call, so a component destroyed or disabled by an earlier
    // handler is passed over.
    std::vector<Handle> hs;
    for (auto& c : o.components())
        hs.push_back(c->handle());
    for (Handle h : hs) {
        auto* c = static_cast<Component*>(handles::resolve(h));
        if (!c || !c->isActiveAndEnabled()) continue;
        switch (kind) {
        case Report::Down:
            e.guarded(c, "OnPointerDown", [&] { c->onPointerDown(ev); });
            break;
        case Report::Drag:
            e.guarded(c, "OnPointerDrag", [&] { c->onPointerDrag(ev); });
            break;
        case Report::Up:
            e.guarded(c, "OnPointerUp", [&] { c->onPointerUp(ev); });
            break;
        case Report::Click:
            e.guarded(c, "OnPointerClick", [&] { c->onPointerClick(ev); });
            break;
        case Report::Over:
            e.guarded(c, "OnPointerOver", [&] { c->onPointerOver(ev); });
            break;
        }
    }
}

} // namespace

Input::Input(Engine& engine) : engine_(engine) {
    hook_ = engine_.addHook(Stage::Input, [this] { frame(); });
}

// The hook's lambda holds this, so it must not outlive the Input.
Input::~Input() { engine_.removeHook(hook_); }

SALON_SYSTEM(Input);

Input& input() { return Engine::current().system<Input>(); }

void addPointerLayer(Engine& engine, PointerLayer& layer, int priority) {
    engine.system<Input>().addLayer(layer, priority);
}
void removePointerLayer(Engine& engine, PointerLayer& layer) {
    if (auto* in = engine.findSystem<Input>()) in->removeLayer(layer);
}

void Input::pointerDown(Vec2 screen) { queue(PointerAction::Down, screen); }
void Input::pointerMove(Vec2 screen) { queue(PointerAction::Move, screen); }
void Input::pointerUp(Vec2 screen) { queue(PointerAction::Up, screen); }
// Only records the action; nothing is told until frame() runs.
void Input::queue(PointerAction action, Vec2 screen) {
    // A position that is not a number would poison every later world position.
    if (!isFinite(screen.x) || !isFinite(screen.y)) {
        log::warn("Input: pointer position is not a number; event dropped");
        return;
    }
    queue_.push_back({action, screen});
}

Vec3 Input::pointerWorld() const { return screenToWorld(engine_, screen_); }
GameObject* Input::lastPressTarget() const { return lastTarget_.get(); }
GameObject* Input::pressedObject() const { return pressed_.get(); }

// Adding a layer again moves it: it takes the new priority, counts as the newest and gives up a
// press it held.
void Input::addLayer(PointerLayer& layer, int priority) {
    removeLayer(layer);
    layers_.push_back({&layer, priority, ++layersAdded_});
    // Higher priority first; among equals the newer first.
    std::stable_sort(layers_.begin(), layers_.end(), [](const Layer& a, const Layer& b) {
        return a.priority != b.priority ? a.priority > b.priority : a.added > b.added;
    });
}

void Input::removeLayer(PointerLayer& layer) {
    layers_.erase(std::remove_if(layers_.begin(), layers_.end(),
                                 [&](const Layer& l) { return l.layer == &layer; }),
                  layers_.end());
    // Forgets the pointers too, or the next move or release would call a layer that has left. The
    // layer hears neither an up nor a cancel.
    if (pressLayer_ == &layer) pressLayer_ = nullptr;
    if (lastLayer_ == &layer) lastLayer_ = nullptr;
}

// Moves the press under way to a layer, for instance when a press turns out to be a scroll. A
// former layer is cancelled; a pressed world object hears Up but no Click. Ignored without a held
// press, for a layer that was not added, or for the present owner.
void Input::handPressTo(PointerLayer& layer) {
    const bool registered = std::any_of(layers_.begin(), layers_.end(),
                                        [&](const Layer& l) { return l.layer == &layer; });
    if (!held_ || !registered || pressLayer_ == &layer) return;
    if (PointerLayer* old = pressLayer_) {
        old->pointerCancel();
    } else if (GameObject* pressed = pressed_.get()) {
        // Reset before the report, so the handler already finds no pressed object.
        pressed_.reset();
        const PointerEvent ev = eventAt(screen_, lastReportWorld_);
        lastReportWorld_ = ev.world;
        tell(engine_, *pressed, Report::Up, ev);
    }
    pressed_.reset();
    pressLayer_ = &layer;
}

// Answers what a press here would reach, without pressing. It can be asked outside frame(), so it
// syncs the colliders itself. A covering layer hides the world even when it names no object.
Input::Hit Input::hitAt(Vec2 screen) const {
    if (auto* physics = engine_.findSystem<physics::Physics>()) physics->syncTransforms();
    if (PointerLayer* layer = coveringLayer(screen)) return {layer, layer->objectAt(screen)};
    return {nullptr, worldObjectAt(screen)};
}

PointerLayer* Input::coveringLayer(Vec2 screen) const {
    for (const Layer& l : layers_)
        if (l.layer->covers(screen)) return l.layer;
    return nullptr;
}

GameObject* Input::worldObjectAt(Vec2 screen) const {
    // The black bars show no part of the world, so nothing there can be hit.
    if (onLetterboxBar(engine_, screen)) return nullptr;
    const Vec3 world = screenToWorld(engine_, screen);
    auto* physics = engine_.findSystem<physics::Physics>();
    Collider* c = physics ? physics->colliderAt(world.xy()) : nullptr;
    return c ? &c->gameObject() : nullptr;
}

// With an object held, it and its children are skipped; otherwise a dragged object under the
// pointer would hide whatever it is dragged over.
GameObject* Input::overObjectAt(Vec2 screen, const GameObject* held) const {
    if (!held) return worldObjectAt(screen);
    auto* physics = engine_.findSystem<physics::Physics>();
    if (!physics) return nullptr;
    for (Collider* c : physics->collidersAt(screenToWorld(engine_, screen).xy())) {
        GameObject& o = c->gameObject();
        if (&o != held && !o.isChildOf(*held)) return &o;
    }
    return nullptr;
}

// The third value is the movement since lastWorld: a caller passing the point's own world position
// gets zero.
PointerEvent Input::eventAt(Vec2 screen, Vec3 lastWorld) const {
    const Vec3 world = screenToWorld(engine_, screen);
    return {world, screen, world - lastWorld};
}

void Input::press(Vec2 screen) {
    held_ = true;
    screen_ = screen;
    pressedThisFrame_ = true;
    pressed_.reset();
    lastTarget_.reset();
    lastLayer_ = nullptr;
    if (PointerLayer* layer = coveringLayer(screen)) {
        // Set before pointerDown, so a layer that hands the press on or removes itself in that
        // call changes the current press.
        pressLayer_ = layer;
        lastLayer_ = layer;
        lastTarget_ = layer->pointerDown(screen);
        return;
    }
    GameObject* hit = worldObjectAt(screen);
    // A press on empty world stays held without an owner, so Over is still told as the pointer
    // sweeps across objects.
    if (!hit) return;
    pressed_ = hit;
    lastTarget_ = hit;
    const PointerEvent ev = eventAt(screen, screenToWorld(engine_, screen));
    lastReportWorld_ = ev.world;
    tell(engine_, *hit, Report::Down, ev);
}

// The owner is cleared before it is told, so its handler sees the press as already over.
void Input::release(Vec2 screen) {
    held_ = false;
    screen_ = screen;
    if (PointerLayer* layer = pressLayer_) {
        pressLayer_ = nullptr;
        layer->pointerUp(screen);
        return;
    }
    GameObject* pressed = pressed_.get();
    pressed_.reset();
    if (!pressed) return;
    const PointerEvent ev = eventAt(screen, lastReportWorld_);
    lastReportWorld_ = ev.world;
    tell(engine_, *pressed, Report::Up, ev);
    // Over what was pressed: nothing covers the point and the top collider there is its.
    if (!coveringLayer(screen) && worldObjectAt(screen) == pressed)
        tell(engine_, *pressed, Report::Click, ev);
}

void Input::frame() {
    pressedThisFrame_ = false;
    // Look under the pointer where things are now, not where the last step saw them.
    if (held_ || !queue_.empty())
        if (auto* physics = engine_.findSystem<physics::Physics>()) physics->syncTransforms();
    // Taken out whole, so actions queued by handlers wait for the next frame instead of growing
    // the list being walked.
    auto events = std::move(queue_);
    queue_.clear();
    for (const Queued& e : events) {
        switch (e.action) {
        case PointerAction::Down:
            // The old press ends at the last known position, not at the new one, which may be far
            // away.
            if (held_) release(screen_); // a press without its release: end the old one
            press(e.screen);
            break;
        case PointerAction::Move:
            screen_ = e.screen;
            if (held_ && pressLayer_) pressLayer_->pointerMove(e.screen);
            break;
        case PointerAction::Up:
            if (held_)
                release(e.screen);
            else
                screen_ = e.screen;
            break;
        }
    }
    if (!held_) return;
    // No Drag in the frame of the Down. After that it comes every frame, even at rest; moves from
    // x 0 to 1 and then 3 within one frame give a single Drag with a movement of 3.
    if (GameObject* pressed = pressed_.get(); pressed && !pressedThisFrame_) {
        const PointerEvent ev = eventAt(screen_, lastReportWorld_);
        lastReportWorld_ = ev.world;
        tell(engine_, *pressed, Report::Drag, ev);
    }
    if (!held_ || coveringLayer(screen_)) return;
    if (GameObject* over = overObjectAt(screen_, pressed_.get())) {
        // Over carries no movement and leaves lastReportWorld_ alone, so the pressed object's next
        // Drag still measures from its own last report.
        const PointerEvent ev = eventAt(screen_, screenToWorld(engine_, screen_));
        tell(engine_, *over, Report::Over, ev);
    }
}

} // namespace engine::input
