/*
 * Places canvases and their rectangles, finds which object lies under a screen point, and turns
 * presses into button clicks and tray drags. A hook at the input stage runs the layout, which fits
 * each root canvas to the viewport and then walks down, handing every object its parent's frame.
 * Hits walk the same tree against the drawing order, after making sure that a layout was done for
 * this frame and view. UiRect keeps its anchored position and the Transform in step both ways, so
 * a move made on either side survives the next layout. The pointer layer remembers the pressed
 * button and the tray between a press and its release.
 */
#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/draw/camera.h"
#include "engine/input/input.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_tray.h"

namespace engine {

namespace {

Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
Vec2 lerp(Vec2 a, Vec2 b, Vec2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }

// Starts at the parent, so an object's own Canvas does not count; that is how a root canvas is
// told from a nested one.
bool hasCanvasAbove(const GameObject& o) {
    for (const GameObject* p = o.parent(); p; p = p->parent())
        if (p->getComponent<Canvas>()) return true;
    return false;
}

// Canvases that are enabled and shown, kept by the canvases themselves so a pointer hit need
// not search the whole scene for them.
struct CanvasList final : System {
    explicit CanvasList(Engine&) {}
    std::vector<Canvas*> live;
};

// Where an object stands in hierarchy order: its root's place, then sibling indexes down.
std::vector<int> hierarchyKey(const GameObject& o, const std::vector<GameObject*>& roots) {
    std::vector<int> key;
    const GameObject* top = &o;
    for (; top->parent(); top = top->parent())
        key.push_back(top->siblingIndex());
    // A root that is not in the list gets roots.size() as its place and so sorts after the others.
    const auto it = std::find(roots.begin(), roots.end(), top);
    key.push_back(static_cast<int>(it - roots.begin()));
    // Collected from the bottom up, so it is turned round: child 3 of child 0 of the second root
    // gives {1, 0, 3}. Its parent's key {1, 0} is a prefix of that and compares as smaller, which
    // puts parents first.
    std::reverse(key.begin(), key.end());
    return key;
}

ui::detail::Frame parentFrame(const GameObject& o) {
    const GameObject* p = o.parent();
    return p ? ui::detail::frameOf(*p) : ui::detail::Frame{};
}

} // namespace

namespace ui::detail {

Node nodeOf(const GameObject& o) {
    // Exact types: these classes are final, so one pass of pointer compares finds them all.
    static const TypeInfo* const types[] = {&Canvas::staticType(), &UiRect::staticType(),
                                            &Image::staticType(),  &Text::staticType(),
                                            &Button::staticType(), &UiMask::staticType()};
    // The first component of each type wins. Disabled ones are found as well, so callers that care
    // must ask enabled() themselves.
    Node n;
    for (auto& c : o.components()) {
        const TypeInfo* t = &c->type();
        if (t == types[0] && !n.canvas)
            n.canvas = static_cast<Canvas*>(c.get());
        else if (t == types[1] && !n.rect)
            n.rect = static_cast<UiRect*>(c.get());
        else if (t == types[2] && !n.image)
            n.image = static_cast<Image*>(c.get());
        else if (t == types[3] && !n.text)
            n.text = static_cast<Text*>(c.get());
        else if (t == types[4] && !n.button)
            n.button = static_cast<Button*>(c.get());
        else if (t == types[5] && !n.mask)
            n.mask = static_cast<UiMask*>(c.get());
    }
    return n;
}

Frame frameIn(const Node& n, const Frame& parent, Vec2* anchorPoint) {
    // A canvas takes its size from the viewport and ignores both the parent and any UiRect beside
    // it. On this path, and without a UiRect, anchorPoint is left untouched, so callers set it
    // beforehand.
    if (n.canvas) return {n.canvas->canvasSize(), {0.5f, 0.5f}};
    if (!n.rect) return {};
    const UiRect& r = *n.rect;
    // Measured from the parent's pivot: a parent of 800 x 600 with a centred pivot has its bottom
    // left at (-400, -300), so anchors at (1, 1) give (400, 300), the top right corner. Where the
    // two anchors differ, the rect's own pivot picks the point between them.
    if (anchorPoint)
        *anchorPoint = -mul(parent.pivot, parent.size) +
                       mul(lerp(r.anchorMin, r.anchorMax, r.pivot), parent.size);
    // With equal anchors the size is simply r.size. Anchors stretched from 0 to 1 add the parent's
    // whole size, so in a parent 800 wide a size.x of -20 makes the rect 780 wide.
    return {mul(parent.size, r.anchorMax - r.anchorMin) + r.size, r.pivot};
}

Frame frameOf(const GameObject& o) {
    const Node n = nodeOf(o);
    // The climb ends at the first canvas or object without UiRect, whose frame does not depend on
    // a parent. Otherwise this and parentFrame() call each other, one level up at a time.
    if (n.canvas || !n.rect) return frameIn(n, {});
    return frameIn(n, parentFrame(o));
}

Rect rectOf(const Node& n, const Frame& own) {
    // Only the picture's rectangle falls back to this square; the frame handed to its children
    // stays zero-sized.
    Vec2 size{100, 100}, pivot{0.5f, 0.5f};
    if (n.canvas || n.rect) {
        size = own.size;
        pivot = own.pivot;
    }
    Rect rect;
    // The pivot is the local origin: a size of 200 x 100 with pivot (0.5, 1) spans x from -100 to
    // 100 and y from -100 to 0.
    rect.x0 = -pivot.x * size.x;
    rect.y0 = -pivot.y * size.y;
    rect.x1 = rect.x0 + size.x;
    rect.y1 = rect.y0 + size.y;
    return rect;
}

Rect localRect(const GameObject& o) { return rectOf(nodeOf(o), frameOf(o)); }

} // namespace ui::detail

// ---- Canvas -----------------------------------------------------------------------------

float Canvas::scaleFactor() const {
    const Viewport view = viewport(engine());
    const float sw = view.width, sh = view.height;
    // An axis without a positive reference uses the viewport itself, so its ratio is 1 and adds
    // nothing to the blend.
    const float rw = referenceResolution.x > 0 ? referenceResolution.x : sw;
    const float rh = referenceResolution.y > 0 ? referenceResolution.y : sh;
    // A 1600 x 300 view against an 800 x 600 reference has the ratios 2 and 0.5; at a match of 0.5
    // their logs 1 and -1 cancel out to a scale of 1, where a linear blend would give 1.25.
    const float m =
        std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 0.0f;
    // Blend in log space, so a canvas between width and height scales evenly.
    return std::exp2(std::log2(sw / rw) * (1 - m) + std::log2(sh / rh) * m);
}

// Canvases join in the order they were enabled, which says nothing about drawing order;
// canvasesInOrder() sorts them when asked.
void Canvas::onEnable() { engine().system<CanvasList>().live.push_back(this); }

// The list holds plain pointers, so a canvas must leave it before it goes away.
void Canvas::onDisable() {
    auto& live = engine().system<CanvasList>().live;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Vec2 Canvas::canvasSize() const {
    const float s = scaleFactor();
    const Viewport view = viewport(engine());
    return {view.width / s, view.height / s};
}

SALON_REFLECT(Canvas, r) {
    r.field("referenceResolution", &Canvas::referenceResolution);
    r.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    r.field("sortingOrder", &Canvas::sortingOrder);
}

// ---- UiRect -----------------------------------------------------------------------------

Vec2 UiRect::rectSize() const { return ui::detail::frameOf(gameObject()).size; }

namespace {
Vec2 anchorPoint(const UiRect& r) {
    ui::detail::Node n;
    // The cast only fits the rect into a Node; frameIn() reads it and writes nothing. With no
    // canvas in the Node, the anchor point is sure to be filled in.
    n.rect = const_cast<UiRect*>(&r);
    Vec2 a{0, 0};
    ui::detail::frameIn(n, parentFrame(r.gameObject()), &a);
    return a;
}
} // namespace

// Writes the reference point plus the anchored offset into the Transform, keeping its z. What was
// written and the reference used are remembered, because syncAt() detects outside moves by
// comparing against them.
void UiRect::place(Vec2 ref) const {
    Transform& t = transform();
    const Vec3 local = t.localPosition();
    const Vec2 want = ref + anchored_;
    if (local.x != want.x || local.y != want.y) t.setLocalPosition({want.x, want.y, local.z});
    lastLocal_ = want;
    lastRef_ = ref;
    placed_ = true;
}

void UiRect::sync() const {
    if (gameObject().getComponent<Canvas>()) return; // a canvas spans the screen instead
    syncAt(anchorPoint(*this));
}

void UiRect::syncAt(Vec2 ref) const {
    // Brings the two positions together before placing. Example: anchored 10 at reference 100 was
    // placed at 110, then a tween set 150. The offset becomes 150 - 100 = 50, and if the reference
    // has meanwhile moved to 120 the rect lands on 170. Taking the old reference keeps a parent's
    // resize from being mistaken for a move.
    const Vec3 local = transform().localPosition();
    if (placed_) {
        // Moved by a tween or by code since the last placement: the move is the rect's too.
        if (local.x != lastLocal_.x || local.y != lastLocal_.y)
            anchored_ = Vec2{local.x, local.y} - lastRef_;
    } else if (!anchoredSet_ && (local.x != 0 || local.y != 0)) {
        // Only for a rect never placed and never given an anchored position. A local position of
        // exactly (0, 0) counts as not set, and anchored_ then keeps the value it has.
        anchored_ = Vec2{local.x, local.y} - ref; // placed by position (layouts, prefabs)
    }
    place(ref);
}

// Although const, this may write the Transform: sync() first takes over any outside move and
// places the rect anew.
Vec2 UiRect::anchoredPosition() const {
    sync();
    return anchored_;
}

void UiRect::setAnchoredPosition(Vec2 p) {
    if (!isFinite(Vec3(p))) contentError("anchoredPosition is not a number");
    anchored_ = p;
    // Marks the offset as deliberate, so the first syncAt() does not replace it with whatever
    // local position the object happens to have.
    anchoredSet_ = true;
    // On a canvas the value is only stored, since layout() decides where a canvas stands.
    if (!gameObject().getComponent<Canvas>()) place(anchorPoint(*this));
}

SALON_REFLECT(UiRect, r) {
    r.field("anchorMin", &UiRect::anchorMin);
    r.field("anchorMax", &UiRect::anchorMax);
    r.field("pivot", &UiRect::pivot);
    r.field("size", &UiRect::size);
    r.property<Vec2>("anchoredPosition", &UiRect::anchoredPosition, &UiRect::setAnchoredPosition);
}

// ---- Image, Text, UiMask ------------------------------------------------------------------

void Image::setFill(float amount) {
    fill_ = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0;
}

SALON_REFLECT(Image, r) {
    r.field("sprite", &Image::sprite);
    r.field("color", &Image::color);
    r.field("raycastTarget", &Image::raycastTarget);
    r.field("fillMethod", &Image::fillMethod);
    r.field("fillOrigin", &Image::fillOrigin);
    r.field("fillClockwise", &Image::fillClockwise);
    r.property<float>("fill", &Image::fill, &Image::setFill);
}

SALON_REFLECT(Text, r) {
    r.field("text", &Text::text);
    r.field("size", &Text::size);
    r.field("color", &Text::color);
    r.field("alignment", &Text::alignment);
    r.field("wrap", &Text::wrap);
    r.field("raycastTarget", &Text::raycastTarget);
}

SALON_REFLECT(UiMask, r) {}

// ---- Button -------------------------------------------------------------------------------

Color Button::tint() const {
    if (transition == Transition::None) return {1, 1, 1, 1};
    // Comes before the pressed test, so a button switched off in mid-press shows disabledColor at
    // once.
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

// Mirrors what Event::invoke looks for, so a broken binding is told once, with our path.
bool Button::checkBinding(size_t index) {
    // One flag per binding index: a broken binding fails this check on every click but is reported
    // only the first time.
    if (reported_.size() < onClick.bindings.size()) reported_.resize(onClick.bindings.size());
    const Binding& b = onClick.bindings[index];
    std::string problem;
    auto* target = static_cast<GameObject*>(handles::resolve(b.target));
    if (!target) {
        problem = "onClick binding " + std::to_string(index) + " (" + b.method +
                  "): its target is not set or gone";
    } else {
        // An empty component name accepts any component that has the method. A name that resolves
        // to no known type matches none, so it ends up as a problem below.
        const TypeInfo* wanted = b.component.empty() ? nullptr : types::find(b.component);
        bool found = false;
        for (auto& c : target->components()) {
            if (!b.component.empty() && (!wanted || !isA(*c, *wanted))) continue;
            if (c->type().findMethod(b.method)) {
                found = true;
                break;
            }
        }
        if (!found)
            problem = "onClick binding " + std::to_string(index) + ": " + target->path() +
                      " has no " + (b.component.empty() ? std::string("component") : b.component) +
                      " with method " + b.method;
    }
    if (problem.empty()) return true;
    if (!reported_[index]) {
        reported_[index] = true;
        engine().reportContentError(this, "onClick", problem);
    }
    return false;
}

// Checks all bindings up front, so a broken one is reported before anybody clicks.
void Button::start() {
    for (size_t i = 0; i < onClick.bindings.size(); ++i)
        checkBinding(i);
}

void Button::raise() {
    const auto bindings = onClick.bindings; // a handler may change the list
    for (size_t i = 0; i < bindings.size(); ++i) {
        // The copy may be longer than the live list once a handler has shortened it; the check
        // reads the live list, so it runs only for indexes still inside it.
        if (i < onClick.bindings.size() && !checkBinding(i)) continue;
        // Each binding is invoked through an Event of its own, so a broken one can be skipped
        // while the others still run.
        Event one;
        one.bindings.push_back(bindings[i]);
        one.invoke();
    }
    // Copied for the same reason as the bindings: a listener may add or remove listeners while the
    // loop runs.
    const auto listeners = listeners_;
    for (auto& fn : listeners)
        engine().guarded(this, "onClick listener", fn);
}

bool Button::click() {
    if (!isActiveAndEnabled() || !interactable) return false;
    // Set before the handlers run, so they find this button selected and a selection they make
    // themselves is kept.
    ui::setSelectedObject(&gameObject());
    raise();
    return true;
}

SALON_REFLECT(Button, r) {
    r.field("interactable", &Button::interactable);
    r.field("onClick", &Button::onClick);
    r.field("transition", &Button::transition);
    r.field("targetGraphic", &Button::targetGraphic);
    r.field("normalColor", &Button::normalColor);
    r.field("pressedColor", &Button::pressedColor);
    r.field("disabledColor", &Button::disabledColor);
    r.method("Click", &Button::click);
}

// ---- layout and hits ----------------------------------------------------------------------

namespace ui::detail {

Vec2 Mapping::local(float x, float y) const {
    const Vec3 w = toWorld.apply({x, y, 0});
    // World y points up and screen y down: at a screen height of 600, a world y of 450 becomes
    // 150.
    return {w.x, screenHeight - w.y};
}

Vec2 Mapping::at(float u, float v) const {
    return local(rect.x0 + (rect.x1 - rect.x0) * u, rect.y0 + (rect.y1 - rect.y0) * v);
}

Mapping mapping(const GameObject& o, const Rect& rect) {
    return {o.transform().localToWorld(), rect, static_cast<float>(o.engine().screenHeight())};
}

std::vector<Canvas*> canvasesInOrder(Engine& engine) {
    std::vector<Canvas*> out;
    // Nested canvases are left out because the walk from their root canvas reaches them; listing
    // them too would visit their objects twice.
    for (auto* c : engine.system<CanvasList>().live)
        if (!hasCanvasAbove(c->gameObject())) out.push_back(c);
    if (out.size() < 2) return out;
    const auto roots = engine.roots();
    std::vector<std::pair<std::vector<int>, Canvas*>> keyed;
    for (auto* c : out)
        keyed.emplace_back(hierarchyKey(c->gameObject(), roots), c);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.second->sortingOrder != b.second->sortingOrder)
            return a.second->sortingOrder < b.second->sortingOrder;
        return a.first < b.first;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        out[i] = keyed[i].second;
    return out;
}

namespace {

// What a UiMask leaves of the clip above it: its rect's screen box, within that clip.
Clip maskClip(const GameObject& o, const Rect& rect, const Clip& outer) {
    const Mapping map = mapping(o, rect);
    // Starts inside out, so the first corner sets all four sides. All corners are needed because
    // rotation or a negative scale can make any of them the outermost; a rotated mask therefore
    // clips to its bounding box, not to its slanted edges.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vec2 p : {map.at(0, 0), map.at(1, 0), map.at(1, 1), map.at(0, 1)}) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    if (outer.on) {
        x0 = std::max(x0, outer.x0);
        y0 = std::max(y0, outer.y0);
        x1 = std::min(x1, outer.x1);
        y1 = std::min(y1, outer.y1);
    }
    // When the two boxes do not meet, the maximum collapses the result instead of turning it
    // inside out: a mask from 300 to 400 under a clip from 0 to 200 gives x0 300 and x1 200,
    // returned as 300 to 300.
    return {true, x0, y0, std::max(x0, x1), std::max(y0, y1)};
}

void collectFrom(GameObject& o, const Frame& parent, const Clip& clip, std::vector<Element>& out) {
    if (!o.activeInHierarchy()) return;
    const Node n = nodeOf(o);
    const Frame own = frameIn(n, parent);
    const Rect rect = rectOf(n, own);
    out.push_back({&o, n, rect, clip});
    // The mask narrows the clip for the children only; the object that carries it was stored with
    // the clip from above, so its own picture is not cut by it. A disabled mask changes nothing.
    const Clip inner = n.mask && n.mask->enabled() ? maskClip(o, rect, clip) : clip;
    for (auto& child : o.children())
        collectFrom(*child, own, inner, out);
}

} // namespace

void collect(Canvas& canvas, std::vector<Element>& out) {
    collectFrom(canvas.gameObject(), Frame{}, Clip{}, out);
}

} // namespace ui::detail

namespace {

using ui::detail::Clip;
using ui::detail::Frame;
using ui::detail::Node;
using ui::detail::Rect;

bool inside(const GameObject& o, const Rect& r, Vec2 screen) {
    // Back into the object's plane; only x and y count (a squeezed z scale must not matter).
    const Affine& m = o.transform().localToWorld();
    const float wx = screen.x, wy = static_cast<float>(o.engine().screenHeight()) - screen.y;
    const float det = m.c0.x * m.c1.y - m.c1.x * m.c0.y;
    // An object squashed to nothing has no inverse and cannot be hit. The negated comparison turns
    // away a NaN determinant as well.
    if (!(std::fabs(det) > 1e-12f)) return false;
    const float dx = wx - m.t.x, dy = wy - m.t.y;
    // Inverse of the 2x2 part: at scale 2 with the origin at x 400, a point at x 500 gives 100 * 2
    // / 4 = 50 local units.
    const float lx = (dx * m.c1.y - dy * m.c1.x) / det;
    const float ly = (dy * m.c0.x - dx * m.c0.y) / det;
    return lx >= r.x0 && lx <= r.x1 && ly >= r.y0 && ly <= r.y1;
}

// An enabled Button counts even without a picture. Its interactable flag is not asked, so a button
// that is switched off still covers what lies beneath it.
bool takesPointer(const Node& n) {
    return (n.image && n.image->enabled() && n.image->raycastTarget) ||
           (n.text && n.text->enabled() && n.text->raycastTarget) ||
           (n.button && n.button->enabled());
}

// The tray a press on this object scrolls: the nearest one above it within its canvas.
ScrollTray* trayAbove(GameObject& o) {
    for (GameObject* p = &o; p; p = p->parent()) {
        if (auto* t = p->getComponent<ScrollTray>(); t && t->isActiveAndEnabled()) return t;
        if (p->getComponent<Canvas>()) break;
    }
    return nullptr;
}

// Begins at the object itself, so a press on a label inside a button finds that button. A Button
// on the canvas object is still considered before the climb stops there.
Button* buttonAbove(GameObject& o) {
    for (GameObject* p = &o; p; p = p->parent()) {
        if (auto* b = p->getComponent<Button>(); b && b->enabled()) return b;
        if (p->getComponent<Canvas>()) break;
    }
    return nullptr;
}

// The top target under the point in o's subtree: later children first, then o itself.
GameObject* hitIn(GameObject& o, const Frame& parent, const Clip& clip, Vec2 screen) {
    if (!o.activeInHierarchy()) return nullptr;
    const Node n = ui::detail::nodeOf(o);
    const Frame own = ui::detail::frameIn(n, parent);
    const auto& kids = o.children();
    if (!kids.empty()) {
        const Clip inner = n.mask && n.mask->enabled()
                               ? ui::detail::maskClip(o, ui::detail::rectOf(n, own), clip)
                               : clip;
        // Children are tried even when the point misses this object's own rectangle, since they
        // may stick out of it; only the clip can rule them out together.
        if (inner.contains(screen))
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                if (GameObject* hit = hitIn(**it, own, inner, screen)) return hit;
    }
    // Uses the clip from above, not the object's own mask, to match what collect() records for
    // drawing.
    if (takesPointer(n) && clip.contains(screen) && inside(o, ui::detail::rectOf(n, own), screen))
        return &o;
    return nullptr;
}

void layoutTree(GameObject& o, const Frame& parent) {
    if (!o.activeInHierarchy()) return;
    const Node n = ui::detail::nodeOf(o);
    Vec2 anchor{0, 0};
    const Frame own = ui::detail::frameIn(n, parent, &anchor);
    // The anchor comes from the frame handed down, which spares the climb through the parents that
    // sync() makes. A canvas is skipped because its position is set by layout().
    if (n.rect && !n.canvas) n.rect->syncAt(anchor);
    for (auto& child : o.children())
        layoutTree(*child, own);
}

// The UI's share of the engine: layout at the input stage, the pointer layer, the selection.
class UiSystem final : public System, public input::PointerLayer {
public:
    explicit UiSystem(Engine& engine) : engine_(engine) {
        hook_ = engine_.addHook(Stage::Input, [this] { ui::layout(engine_); });
        input::addPointerLayer(engine_, *this, input::kUiLayer);
    }
    ~UiSystem() override {
        engine_.removeHook(hook_);
        if (auto* in = engine_.findSystem<input::Input>()) in->removeLayer(*this);
    }

    bool covers(Vec2 screen) const override { return ui::raycast(engine_, screen).target; }

    GameObject* pointerDown(Vec2 screen) override {
        // Lets go of a button left over from an earlier press, which would otherwise stay drawn as
        // pressed.
        release();
        const ui::Hit hit = ui::raycast(engine_, screen);
        if (hit.button && hit.button->interactable) {
            pressed_ = hit.button;
            hit.button->setPressed(true);
            selected = &hit.button->gameObject();
        }
        // Button and tray can both hold the same press; which of them gets it is settled in
        // pointerMove(), once the pointer has gone far enough.
        if (ScrollTray* t = hit.target ? trayAbove(*hit.target) : nullptr) {
            tray_ = t;
            t->pressed(screen);
        }
        return hit.receiver;
    }

    void pointerCancel() override { release(); }

    GameObject* objectAt(Vec2 screen) const override {
        return ui::raycast(engine_, screen).receiver;
    }

    void pointerMove(Vec2 screen) override {
        ScrollTray* t = tray_.get();
        if (!t) return;
        bool drags = false;
        engine_.guarded(t, "OnDrag", [&] { drags = t->moved(screen); });
        // This also empties pressed_, so the coming pointerUp() has no button to click.
        if (drags) release(); // the tray took the press: the button under it lets go
    }

    void pointerUp(Vec2 screen) override {
        if (ScrollTray* t = tray_.get()) t->released();
        tray_.reset();
        // Taken before release() empties the reference; the button is let go before its handlers
        // run, so they no longer see it pressed.
        Button* b = pressed_.get();
        release();
        // A click needs the pointer to come up over the button it went down on; sliding off before
        // letting go cancels it.
        if (b && ui::raycast(engine_, screen).button == b) b->click();
    }

    // Lays out unless that was done this frame for this view (hits come many a frame).
    void layoutOnce() {
        const Stamp now = stampNow();
        // A resize within the frame forces a new layout, but rects changed after the layout are
        // not noticed here and wait for the next one.
        if (now.frame == laidOut_.frame && now.view == laidOut_.view && now.h == laidOut_.h) return;
        ui::layout(engine_);
    }
    void laidOut() { laidOut_ = stampNow(); }

    Ref<GameObject> selected;

private:
    void release() {
        if (Button* b = pressed_.get()) b->setPressed(false);
        pressed_.reset();
    }
    struct Stamp {
        long long frame = -1;
        Viewport view;
        int h = 0;
    };
    Stamp stampNow() const {
        return {engine_.time().frame, viewport(engine_), engine_.screenHeight()};
    }
    Engine& engine_;
    int hook_ = 0;
    Ref<Button> pressed_;
    Ref<ScrollTray> tray_; // the tray the current press began in
    Stamp laidOut_;
};
SALON_SYSTEM(UiSystem);

} // namespace

namespace ui {

GameObject* selectedObject() {
    Engine* e = Engine::currentOrNull();
    return e ? e->system<UiSystem>().selected.get() : nullptr;
}

void setSelectedObject(GameObject* object) {
    if (Engine* e = Engine::currentOrNull()) e->system<UiSystem>().selected = object;
}

std::optional<std::array<Vec2, 4>> screenCorners(const GameObject& object) {
    if (!object.getComponent<Canvas>() && !hasCanvasAbove(object)) return std::nullopt;
    // Corners may be asked for before the frame's layout has run, when the transforms would still
    // be those of the last one.
    object.engine().system<UiSystem>().layoutOnce();
    const auto m = detail::mapping(object);
    // Clockwise on screen from the top left: v is 1 at the top because local y points up.
    return std::array<Vec2, 4>{m.at(0, 1), m.at(1, 1), m.at(1, 0), m.at(0, 0)};
}

std::optional<Vec2> screenCenter(const GameObject& object) {
    auto c = screenCorners(object);
    if (!c) return std::nullopt;
    // Corners 0 and 2 are opposite, so their midpoint is the centre even when the rectangle is
    // rotated.
    return ((*c)[0] + (*c)[2]) * 0.5f;
}

Hit raycast(Engine& engine, Vec2 screen) {
    if (onLetterboxBar(engine, screen)) return {};
    engine.system<UiSystem>().layoutOnce();
    auto canvases = detail::canvasesInOrder(engine);
    // Goes from the last drawn canvas to the first, so what is seen on top is hit first. The first
    // canvas with a target ends the search, even if no button is involved.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        GameObject* target = hitIn((*it)->gameObject(), Frame{}, Clip{}, screen);
        if (!target) continue;
        Hit hit;
        hit.target = target;
        hit.button = buttonAbove(*target);
        hit.receiver = hit.button ? &hit.button->gameObject() : target;
        return hit;
    }
    return {};
}

void layout(Engine& engine) {
    for (auto* canvas : detail::canvasesInOrder(engine)) {
        // The canvas spans the camera's viewport (the screen unless a scene letterboxes it):
        // its units times scaleFactor are screen pixels, y up.
        Transform& t = canvas->transform();
        const float s = canvas->scaleFactor();
        const Vec3 p = t.localPosition();
        const Viewport view = viewport(engine);
        const float cx = view.x + view.width / 2;
        // The viewport's y counts from the top and world y from the bottom: a view at y 0 and 900
        // high on a screen 1080 high is centred at 1080 - 450 = 630. The centre is wanted because
        // a canvas has its pivot in the middle.
        const float cy = static_cast<float>(engine.screenHeight()) - (view.y + view.height / 2);
        if (p.x != cx || p.y != cy) t.setLocalPosition({cx, cy, p.z});
        const Vec3 sc = t.localScale();
        if (sc.x != s || sc.y != s || sc.z != 1) t.setLocalScale({s, s, 1});
        layoutTree(canvas->gameObject(), Frame{});
    }
    // Stamped here and not by the caller, so the stage hook's layout also spares later hits in the
    // same frame from repeating it.
    engine.system<UiSystem>().laidOut();
}

input::PointerLayer& pointerLayer(Engine& engine) { return engine.system<UiSystem>(); }

} // namespace ui
} // namespace engine
