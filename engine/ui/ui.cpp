#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/ui/layout.h"

namespace engine {

namespace {

Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
Vec2 lerp(Vec2 a, Vec2 b, Vec2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }

bool hasCanvasAbove(const GameObject& o) {
    for (const GameObject* p = o.parent(); p; p = p->parent())
        if (p->getComponent<Canvas>()) return true;
    return false;
}

// The rectangle children lay out in: size and pivot.
struct ParentRect {
    Vec2 size{0, 0};
    Vec2 pivot{0, 0};
};
ParentRect parentRect(const GameObject* p) {
    if (!p) return {};
    if (auto* c = p->getComponent<Canvas>()) return {c->canvasSize(), {0.5f, 0.5f}};
    if (auto* r = p->getComponent<UiRect>()) return {r->rectSize(), r->pivot};
    return {};
}

} // namespace

// ---- Canvas -----------------------------------------------------------------------------

float Canvas::scaleFactor() const {
    const Engine& e = engine();
    const float sw = static_cast<float>(std::max(1, e.screenWidth()));
    const float sh = static_cast<float>(std::max(1, e.screenHeight()));
    const float rw = referenceResolution.x > 0 ? referenceResolution.x : sw;
    const float rh = referenceResolution.y > 0 ? referenceResolution.y : sh;
    const float m =
        std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 0.0f;
    // Blend in log space, so a canvas between width and height scales evenly.
    return std::exp2(std::log2(sw / rw) * (1 - m) + std::log2(sh / rh) * m);
}

Vec2 Canvas::canvasSize() const {
    const float s = scaleFactor();
    return {static_cast<float>(engine().screenWidth()) / s,
            static_cast<float>(engine().screenHeight()) / s};
}

SALON_REFLECT(Canvas, r) {
    r.field("referenceResolution", &Canvas::referenceResolution);
    r.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    r.field("sortingOrder", &Canvas::sortingOrder);
}

// ---- UiRect -----------------------------------------------------------------------------

Vec2 UiRect::rectSize() const {
    const ParentRect p = parentRect(gameObject().parent());
    return mul(p.size, anchorMax - anchorMin) + size;
}

namespace {
Vec2 anchorPoint(const UiRect& r) {
    const ParentRect p = parentRect(r.gameObject().parent());
    const Vec2 parentMin = -mul(p.pivot, p.size);
    return parentMin + mul(lerp(r.anchorMin, r.anchorMax, r.pivot), p.size);
}
} // namespace

void UiRect::place(Vec2 ref) const {
    if (gameObject().getComponent<Canvas>()) return; // a canvas spans the screen instead
    Transform& t = transform();
    const Vec3 local = t.localPosition();
    const Vec2 want = ref + anchored_;
    if (local.x != want.x || local.y != want.y) t.setLocalPosition({want.x, want.y, local.z});
    lastLocal_ = want;
    lastRef_ = ref;
    placed_ = true;
}

void UiRect::sync() const {
    const Vec2 ref = anchorPoint(*this);
    const Vec3 local = transform().localPosition();
    if (placed_) {
        // Moved by a tween or by code since the last placement: the move is the rect's too.
        if (local.x != lastLocal_.x || local.y != lastLocal_.y)
            anchored_ = Vec2{local.x, local.y} - lastRef_;
    } else if (!anchoredSet_ && (local.x != 0 || local.y != 0)) {
        anchored_ = Vec2{local.x, local.y} - ref; // placed by position (layouts, prefabs)
    }
    place(ref);
}

Vec2 UiRect::anchoredPosition() const {
    sync();
    return anchored_;
}

void UiRect::setAnchoredPosition(Vec2 p) {
    if (!isFinite(Vec3(p))) contentError("anchoredPosition is not a number");
    anchored_ = p;
    anchoredSet_ = true;
    place(anchorPoint(*this));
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
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

// Mirrors what Event::invoke looks for, so a broken binding is told once, with our path.
bool Button::checkBinding(size_t index) {
    if (reported_.size() < onClick.bindings.size()) reported_.resize(onClick.bindings.size());
    const Binding& b = onClick.bindings[index];
    std::string problem;
    auto* target = static_cast<GameObject*>(handles::resolve(b.target));
    if (!target) {
        problem = "onClick binding " + std::to_string(index) + " (" + b.method +
                  "): its target is not set or gone";
    } else {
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

void Button::start() {
    for (size_t i = 0; i < onClick.bindings.size(); ++i)
        checkBinding(i);
}

void Button::raise() {
    const auto bindings = onClick.bindings; // a handler may change the list
    for (size_t i = 0; i < bindings.size(); ++i) {
        if (i < onClick.bindings.size() && !checkBinding(i)) continue;
        Event one;
        one.bindings.push_back(bindings[i]);
        one.invoke();
    }
    const auto listeners = listeners_;
    for (auto& fn : listeners)
        engine().guarded(this, "onClick listener", fn);
}

bool Button::click() {
    if (!isActiveAndEnabled() || !interactable) return false;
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

Rect localRect(const GameObject& o) {
    Vec2 size{100, 100}, pivot{0.5f, 0.5f};
    if (auto* c = o.getComponent<Canvas>())
        size = c->canvasSize();
    else if (auto* r = o.getComponent<UiRect>()) {
        size = r->rectSize();
        pivot = r->pivot;
    }
    Rect rect;
    rect.x0 = -pivot.x * size.x;
    rect.y0 = -pivot.y * size.y;
    rect.x1 = rect.x0 + size.x;
    rect.y1 = rect.y0 + size.y;
    return rect;
}

Vec2 toScreen(const Engine& engine, Vec3 world) {
    return {world.x, static_cast<float>(engine.screenHeight()) - world.y};
}

Vec2 Mapping::local(float x, float y) const {
    const Vec3 w = toWorld.apply({x, y, 0});
    return {w.x, screenHeight - w.y};
}

Vec2 Mapping::at(float u, float v) const {
    return local(rect.x0 + (rect.x1 - rect.x0) * u, rect.y0 + (rect.y1 - rect.y0) * v);
}

Mapping mapping(const GameObject& o) {
    return {o.transform().localToWorld(), localRect(o),
            static_cast<float>(o.engine().screenHeight())};
}

std::vector<Canvas*> canvasesInOrder(Engine& engine) {
    std::vector<Canvas*> out;
    for (auto* c : engine.findComponents<Canvas>())
        if (c->enabled() && !hasCanvasAbove(c->gameObject())) out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

namespace {
void collectFrom(GameObject& o, const Clip& clip, std::vector<Element>& out) {
    if (!o.activeInHierarchy()) return;
    out.push_back({&o, clip});
    Clip inner = clip;
    if (auto* m = o.getComponent<UiMask>(); m && m->enabled()) {
        const Mapping map = mapping(o);
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (Vec2 p : {map.at(0, 0), map.at(1, 0), map.at(1, 1), map.at(0, 1)}) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        if (inner.on) {
            x0 = std::max(x0, inner.x0);
            y0 = std::max(y0, inner.y0);
            x1 = std::min(x1, inner.x1);
            y1 = std::min(y1, inner.y1);
        }
        inner = {true, x0, y0, std::max(x0, x1), std::max(y0, y1)};
    }
    for (auto& child : o.children())
        collectFrom(*child, inner, out);
}
} // namespace

void collect(Canvas& canvas, std::vector<Element>& out) {
    collectFrom(canvas.gameObject(), Clip{}, out);
}

} // namespace ui::detail

namespace {

using ui::detail::Element;

bool inside(const GameObject& o, Vec2 screen) {
    // Back into the object's plane; only x and y count (a squeezed z scale must not matter).
    const Affine& m = o.transform().localToWorld();
    const float wx = screen.x, wy = static_cast<float>(o.engine().screenHeight()) - screen.y;
    const float det = m.c0.x * m.c1.y - m.c1.x * m.c0.y;
    if (!(std::fabs(det) > 1e-12f)) return false;
    const float dx = wx - m.t.x, dy = wy - m.t.y;
    const float lx = (dx * m.c1.y - dy * m.c1.x) / det;
    const float ly = (dy * m.c0.x - dx * m.c0.y) / det;
    const auto r = ui::detail::localRect(o);
    return lx >= r.x0 && lx <= r.x1 && ly >= r.y0 && ly <= r.y1;
}

bool takesPointer(const GameObject& o) {
    if (auto* i = o.getComponent<Image>(); i && i->enabled() && i->raycastTarget) return true;
    if (auto* t = o.getComponent<Text>(); t && t->enabled() && t->raycastTarget) return true;
    if (auto* b = o.getComponent<Button>(); b && b->enabled()) return true;
    return false;
}

Button* buttonAbove(GameObject& o) {
    for (GameObject* p = &o; p; p = p->parent()) {
        if (auto* b = p->getComponent<Button>(); b && b->enabled()) return b;
        if (p->getComponent<Canvas>()) break;
    }
    return nullptr;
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
        release();
        const ui::Hit hit = ui::raycast(engine_, screen);
        if (hit.button && hit.button->interactable) {
            pressed_ = hit.button;
            hit.button->setPressed(true);
            selected = &hit.button->gameObject();
        }
        return hit.receiver;
    }

    void pointerUp(Vec2 screen) override {
        Button* b = pressed_.get();
        release();
        if (b && ui::raycast(engine_, screen).button == b) b->click();
    }

    Ref<GameObject> selected;

private:
    void release() {
        if (Button* b = pressed_.get()) b->setPressed(false);
        pressed_.reset();
    }
    Engine& engine_;
    int hook_ = 0;
    Ref<Button> pressed_;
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
    layout(object.engine());
    const auto m = detail::mapping(object);
    return std::array<Vec2, 4>{m.at(0, 1), m.at(1, 1), m.at(1, 0), m.at(0, 0)};
}

std::optional<Vec2> screenCenter(const GameObject& object) {
    auto c = screenCorners(object);
    if (!c) return std::nullopt;
    return ((*c)[0] + (*c)[2]) * 0.5f;
}

Hit raycast(Engine& engine, Vec2 screen) {
    layout(engine);
    std::vector<Element> elements;
    auto canvases = detail::canvasesInOrder(engine);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        elements.clear();
        detail::collect(**it, elements);
        for (auto e = elements.rbegin(); e != elements.rend(); ++e) {
            GameObject& o = *e->object;
            if (!takesPointer(o) || !e->clip.contains(screen) || !inside(o, screen)) continue;
            Hit hit;
            hit.target = &o;
            hit.button = buttonAbove(o);
            hit.receiver = hit.button ? &hit.button->gameObject() : &o;
            return hit;
        }
    }
    return {};
}

void layout(Engine& engine) {
    for (auto* canvas : detail::canvasesInOrder(engine)) {
        // The canvas spans the screen: its units times scaleFactor are pixels, y up.
        Transform& t = canvas->transform();
        const float s = canvas->scaleFactor();
        const Vec3 p = t.localPosition();
        const float cx = static_cast<float>(engine.screenWidth()) / 2;
        const float cy = static_cast<float>(engine.screenHeight()) / 2;
        if (p.x != cx || p.y != cy) t.setLocalPosition({cx, cy, p.z});
        const Vec3 sc = t.localScale();
        if (sc.x != s || sc.y != s || sc.z != 1) t.setLocalScale({s, s, 1});
        for (auto* r : canvas->gameObject().getComponentsInChildren<UiRect>())
            r->sync();
    }
}

input::PointerLayer& pointerLayer(Engine& engine) { return engine.system<UiSystem>(); }

} // namespace ui
} // namespace engine
