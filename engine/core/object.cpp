/*
 * Implements the scene tree, in which game objects own their children and components, while the
 * parent, owner and transform links are plain pointers back into it. World matrices are computed
 * on demand through the parent chain and cached until a local value or the parent changes. The
 * active state is cached too: a change first refreshes the flags of the whole subtree, and only
 * then is the engine told to activate or deactivate it. Reparenting joins both paths, so its steps
 * depend on their order.
 */
#include "engine/core/object.h"

#include "engine/core/engine.h"
#include "engine/core/path.h"
#include "engine/core/reflect.h"

namespace engine {

// ---- Component ------------------------------------------------------------------------

Component::~Component() = default;

const char* Component::typeName() const { return type().name.c_str(); }
Transform& Component::transform() const { return owner_->transform(); }
Engine& Component::engine() const { return owner_->engine(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy() && !destroyPending_;
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    Engine& e = owner_->engine();
    // On an inactive object, or before the component has awoken, only the flag is stored and no
    // callback runs here.
    if (!owner_->activeInHierarchy() || !awoken_) return;
    // `enableCalled_` pairs the callbacks, so OnDisable runs here only after an OnEnable. It is
    // updated before the callback, so a handler that calls setEnabled() again sees the new state.
    if (on && !enableCalled_) {
        enableCalled_ = true;
        e.guarded(this, "OnEnable", [&] { onEnable(); });
        e.componentAdded(*this); // queues its start if it never started
    } else if (!on && enableCalled_) {
        enableCalled_ = false;
        e.guarded(this, "OnDisable", [&] { onDisable(); });
    }
}

// False means that the type has no such method. The method is invoked directly here, whereas
// sendMessage() goes through the engine's guard.
bool Component::call(const std::string& method, const Value& arg) {
    const MethodInfo* m = type().findMethod(method);
    if (!m) return false;
    m->invoke(*this, arg);
    return true;
}

// ---- Transform ------------------------------------------------------------------------

void Transform::markDirty() {
    // This shortcut holds because localToWorld() cleans the ancestors before the object itself, so
    // no clean transform sits below a dirty one.
    if (dirty_) return; // everything below is dirty already
    dirty_ = true;
    for (auto& c : gameObject().children_)
        c->transform_->markDirty();
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    markDirty();
}
void Transform::setLocalEulerAngles(Vec3 e) {
    localEuler_ = e;
    markDirty();
}
void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    markDirty();
}

const Affine& Transform::localToWorld() const {
    if (dirty_) {
        Affine local = Affine::trs(localPosition_, localEuler_, localScale_);
        GameObject* p = gameObject().parent_;
        // The recursive call brings the parent's matrix up to date first. The parent stands on the
        // left because the local transform has to act first.
        world_ = p ? p->transform_->localToWorld() * local : local;
        dirty_ = false;
    }
    return world_;
}

Vec3 Transform::position() const { return localToWorld().t; }

void Transform::setPosition(Vec3 world) {
    // Local positions are relative to the parent, so the world point is taken into its space:
    // under an unrotated, unscaled parent at x = 3, world 5 is stored as 2.
    GameObject* p = gameObject().parent_;
    setLocalPosition(p ? p->transform_->worldToLocal().apply(world) : world);
}

// Adds the angles axis by axis up the parent chain without wrapping: 200 under a parent at 200
// reads as 400. For turns about z alone this is the plain 2D sum; with mixed axes it is not a true
// composition of rotations.
Vec3 Transform::eulerAngles() const {
    Vec3 e = localEuler_;
    for (GameObject* p = gameObject().parent_; p; p = p->parent_)
        e += p->transform_->localEuler_;
    return e;
}

void Transform::setEulerAngles(Vec3 world) {
    GameObject* p = gameObject().parent_;
    // Undoes the sum that eulerAngles() builds: world 75 under a parent totalling 30 is stored as
    // 45.
    setLocalEulerAngles(p ? world - p->transform_->eulerAngles() : world);
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (GameObject* p = gameObject().parent_; p; p = p->parent_) {
        const Vec3 ps = p->transform_->localScale_;
        s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
    }
    return s;
}

GameObject* Transform::parent() const { return gameObject().parent_; }
int Transform::childCount() const { return gameObject().childCount(); }
Transform& Transform::child(int index) const { return gameObject().child(index).transform(); }

// Both rotation properties carry Euler angles in degrees. "position" and "rotation" are world
// values converted through the current parent when set, so the parent must be in place before they
// are written.
SALON_REFLECT(Transform, r) {
    r.property<Vec3>("localPosition", &Transform::localPosition, &Transform::setLocalPosition);
    r.property<Vec3>("position", &Transform::position, &Transform::setPosition);
    r.property<Vec3>("localRotation", &Transform::localEulerAngles,
                     &Transform::setLocalEulerAngles);
    r.property<Vec3>("rotation", &Transform::eulerAngles, &Transform::setEulerAngles);
    r.property<Vec3>("localScale", &Transform::localScale, &Transform::setLocalScale);
    r.order(-100000);
}

// ---- GameObject -----------------------------------------------------------------------

GameObject::GameObject(Engine& engine, std::string name)
    : name_(std::move(name)), engine_(&engine) {
    // The transform is created here as the first component. Its owner and the `transform_`
    // shortcut are set before the engine hears of it, so both can be used during that call.
    auto t = std::make_unique<Transform>();
    t->owner_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
    engine_->componentAdded(*transform_);
}

GameObject::~GameObject() {
    // Children first, then components, so nothing outlives what it points at.
    children_.clear();
    // Removes the newest component first, so the transform added by the constructor is still there
    // while later components are destroyed.
    while (!components_.empty())
        components_.pop_back();
}

void GameObject::refreshActive() {
    // Reads the parent's cached flag, so the parent must be refreshed before its children; the
    // recursion keeps that order.
    activeInHierarchy_ = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    for (auto& c : children_)
        c->refreshActive();
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    // The engine is called only if the effective state flips. Under an inactive parent,
    // setActive(true) just records the wish in `activeSelf_`.
    const bool before = activeInHierarchy_;
    activeSelf_ = on;
    refreshActive();
    if (!before && activeInHierarchy_)
        engine_->activateTree(*this);
    else if (before && !activeInHierarchy_)
        engine_->deactivateTree(*this);
}

GameObject& GameObject::child(int index) const { return *item(children_, index, "children"); }

// Gives the position among the parent's children, or among the engine's roots for a root. An
// object that is not found also yields 0.
int GameObject::siblingIndex() const {
    if (parent_) {
        for (size_t i = 0; i < parent_->children_.size(); ++i)
            if (parent_->children_[i].get() == this) return static_cast<int>(i);
        return 0;
    }
    auto roots = engine_->roots();
    for (size_t i = 0; i < roots.size(); ++i)
        if (roots[i] == this) return static_cast<int>(i);
    return 0;
}

void GameObject::setSiblingIndex(int index) {
    if (!parent_) return; // roots keep their order
    auto& list = parent_->children_;
    int cur = siblingIndex();
    // Out-of-range indexes are clamped. The index is the final position after removal: in A, B, C,
    // D, moving A to 2 gives B, C, A, D.
    if (index < 0) index = 0;
    if (index >= static_cast<int>(list.size())) index = static_cast<int>(list.size()) - 1;
    auto self = std::move(list[static_cast<size_t>(cur)]);
    list.erase(list.begin() + cur);
    list.insert(list.begin() + index, std::move(self));
    engine_->markStructureChanged();
}

std::unique_ptr<GameObject> GameObject::detach() {
    if (parent_) {
        auto& list = parent_->children_;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == this) {
                // Ownership is taken out before the erase, which would otherwise destroy this very
                // object. The caller then holds it, and dropping the result deletes the subtree.
                auto self = std::move(*it);
                list.erase(it);
                parent_ = nullptr;
                return self;
            }
        return nullptr;
    }
    return engine_->detachRoot(*this);
}

void GameObject::attach(std::unique_ptr<GameObject> self, GameObject* newParent) {
    parent_ = newParent;
    if (newParent) {
        // Under a parent the whole subtree takes over the parent's persistence; an object that
        // becomes a root keeps the flag it had.
        markPersistent(newParent->persistent_);
        newParent->children_.push_back(std::move(self));
    } else {
        engine_->adoptRoot(std::move(self), persistent_);
    }
}

void GameObject::markPersistent(bool on) {
    persistent_ = on;
    for (auto& c : children_)
        c->markPersistent(on);
}

void GameObject::setParent(GameObject* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    // The walk begins at `newParent` itself, so an object cannot become its own parent either.
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) contentError("cannot move " + path() + " under its own child");
    // World values depend on the old parent chain, so they must be read before detaching.
    const Vec3 worldPos = transform_->position();
    const Vec3 worldRot = transform_->eulerAngles();
    const Vec3 worldScale = transform_->lossyScale();
    const bool before = activeInHierarchy_;
    auto self = detach();
    if (!self) return;
    attach(std::move(self), newParent);
    // markDirty() returns at once on a dirty transform, so the flag is cleared to force the walk
    // through the subtree.
    transform_->dirty_ = false;
    transform_->markDirty();
    if (keepWorld) {
        Vec3 ps{1, 1, 1};
        if (newParent) ps = newParent->transform_->lossyScale();
        // A world scale of 6 under a parent of 2 becomes a local 3. Where the parent's scale is 0
        // no quotient exists, and the world value is kept as the local one.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        transform_->localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y),
                                   div(worldScale.z, ps.z)};
        transform_->setEulerAngles(worldRot);
        transform_->setPosition(worldPos);
    }
    // Comes after the transform is settled, so handlers run by the activation below see the final
    // place and flags.
    refreshActive();
    engine_->markStructureChanged();
    if (!before && activeInHierarchy_)
        engine_->activateTree(*this);
    else if (before && !activeInHierarchy_)
        engine_->deactivateTree(*this);
}

GameObject* GameObject::findChild(const std::string& relativePath) const {
    const GameObject* cur = this;
    const std::string_view all(relativePath);
    size_t start = 0;
    // `<=` lets an empty last segment through, so "Eye/" looks for a child of Eye with an empty
    // name instead of returning Eye.
    while (cur && start <= all.size()) {
        const size_t slash = all.find('/', start);
        const std::string_view seg = all.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // A plain name needs no parse (and no copy); "Name[k]" does.
        std::string_view name = seg;
        int index = 0;
        path::Segment at;
        if (!seg.empty() && seg.back() == ']') {
            if (!path::parseSegment(seg, at)) return nullptr;
            name = at.name;
            index = at.index;
        }
        const GameObject* next = nullptr;
        // Counts only children whose name matches, so index 1 picks the second of that name,
        // whatever stands between them.
        int seen = 0;
        for (auto& c : cur->children_)
            if (c->name_ == name && seen++ == index) {
                next = c.get();
                break;
            }
        cur = next;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return const_cast<GameObject*>(cur);
}

bool GameObject::isChildOf(const GameObject& ancestor) const {
    for (const GameObject* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

std::string GameObject::path() const {
    auto segment = [](const GameObject& o, const std::vector<const GameObject*>& siblings) {
        int k = 0, same = 0;
        // Runs through all siblings even after finding the object, since the first of two equal
        // names needs its index as well. For Spot, Eye, Spot the last one gets k = 1 and same = 2.
        for (auto* s : siblings) {
            if (s->name_ != o.name_) continue;
            if (s == &o) k = same;
            ++same;
        }
        return path::text({o.name_, k}, same > 1);
    };
    std::vector<const GameObject*> siblings;
    if (parent_)
        for (auto& c : parent_->children_)
            siblings.push_back(c.get());
    else
        for (auto* r : engine_->roots())
            siblings.push_back(r);
    std::string self = segment(*this, siblings);
    return parent_ ? parent_->path() + "/" + self : self;
}

Component* GameObject::addComponent(const TypeInfo& type) {
    if (!type.create) contentError("component type " + type.name + " cannot be added");
    auto c = type.create();
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    engine_->componentAdded(*raw);
    return raw;
}

bool isA(const Component& c, const TypeInfo& type) { return c.type().derivesFrom(type); }

// Returns the first match in list order, derived types included, and passes over components
// awaiting destruction.
Component* GameObject::getComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (!c->destroyPending_ && isA(*c, type)) return c.get();
    return nullptr;
}

Component* GameObject::getComponent(const std::string& typeName) const {
    const TypeInfo* t = types::find(typeName);
    return t ? getComponent(*t) : nullptr;
}

void GameObject::collect(const TypeInfo& type, bool includeInactive,
                         std::vector<Component*>& out) const {
    // Children of an inactive object are inactive too, so the whole branch can be skipped. Results
    // are appended to `out`, parents before their children.
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
        if (!c->destroyPending_ && isA(*c, type)) out.push_back(c.get());
    for (auto& ch : children_)
        ch->collect(type, includeInactive, out);
}

bool GameObject::sendMessage(const std::string& method, const Value& arg) {
    bool found = false;
    // Index loop: a handler may add components.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        const MethodInfo* m = c->type().findMethod(method);
        if (!m) continue;
        // Set before the call, so the result says that some component has the method, not how the
        // call went. Disabled components receive the message too.
        found = true;
        engine_->guarded(c, method.c_str(), [&] { m->invoke(*c, arg); });
    }
    return found;
}

} // namespace engine
