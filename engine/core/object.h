// Objects, components and transforms.
//
// A scene owns its root objects; an object owns its components and children. Every object
// has a Transform as its first component. Structural changes (destroy) are deferred to the
// end of the frame; activation changes run the lifecycle at once.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/coro.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/value.h"

namespace engine {

class Engine;
class GameObject;
class Transform;
class Collider;
struct TypeInfo;

// What a pointer report carries: where the primary pointer is now and how far it moved
// since the last report to this receiver.
struct PointerEvent {
    Vec3 world;  // pointer position in world space (z = 0)
    Vec2 screen; // pixels from the top left
    Vec3 delta;  // world movement since the previous report
};

class Component : public Trackable {
public:
    ~Component() override;
    virtual const TypeInfo& type() const = 0;
    static const char* staticTypeName() { return "Component"; }
    const char* typeName() const;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // Lifecycle, called by the engine.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool /*paused*/) {}

    // Contact reports (physics) with the other object's collider.
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(Collider& /*other*/) {}
    virtual void onCollisionExit(Collider& /*other*/) {}

    // Pointer reports on this object's collider (input).
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerDrag(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}
    virtual void onPointerOver(const PointerEvent&) {}

    // Delayed and repeating calls of a reflected method by name (scaled time). They keep
    // running while the object is hidden and end when the component is destroyed.
    void invoke(const std::string& method, float delay);
    void invokeRepeating(const std::string& method, float delay, float interval);
    void cancelInvoke(const std::string& method);
    void cancelInvoke();
    bool isInvoking(const std::string& method) const;

    // Timed sequences. They run at once until their first wait, and stop when the object is
    // hidden or destroyed, or on request.
    int startCoroutine(Task task, const std::string& name = "");
    int startCoroutine(const std::string& method); // a reflected method returning Task
    void stopCoroutine(const std::string& name);
    void stopCoroutine(int id);
    void stopAllCoroutines();

    // Calls a reflected method of this component by name; false if it has none.
    bool call(const std::string& method, const Value& arg = {});

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneLoader;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false; // onEnable ran and onDisable has not
    bool started_ = false;
    bool destroyPending_ = false;
    uint64_t sequence_ = 0; // creation order, for stable ordering
};

class Transform final : public Component {
public:
    static const char* staticTypeName() { return "Transform"; }
    static const TypeInfo& staticType();
    const TypeInfo& type() const override { return staticType(); }

    Vec3 localPosition() const { return localPosition_; }
    Vec3 localEulerAngles() const { return localEuler_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalEulerAngles(Vec3 e);
    void setLocalScale(Vec3 s);

    Vec3 position() const; // world
    void setPosition(Vec3 world);
    Vec3 eulerAngles() const; // world, summed through the parents
    void setEulerAngles(Vec3 world);
    Vec3 lossyScale() const;
    const Affine& localToWorld() const;
    Affine worldToLocal() const { return localToWorld().inverse(); }

    GameObject* parent() const;
    int childCount() const;
    Transform& child(int index) const; // content error when out of range

private:
    friend class GameObject;
    friend class Engine;
    void markDirty();
    Vec3 localPosition_{0, 0, 0};
    Vec3 localEuler_{0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    mutable Affine world_;
    mutable bool dirty_ = true;
};

class GameObject final : public Trackable {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;
    static const char* staticTypeName() { return "GameObject"; }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(const std::string& t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    Engine& engine() const { return *engine_; }

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject& child(int index) const; // content error when out of range
    int siblingIndex() const;
    void setSiblingIndex(int index);
    // Moves under a new parent (nullptr: a root of its scene), keeping the world placement
    // or the local values.
    void setParent(GameObject* newParent, bool keepWorldPlacement = true);
    GameObject* findChild(const std::string& relativePath) const; // "A/B[1]/C"
    bool isChildOf(const GameObject& ancestor) const;
    std::string path() const; // unambiguous, with [k] where siblings share a name
    bool destroyPending() const { return destroyPending_; }

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* addComponent(const TypeInfo& type);
    template <class T> T& addComponent() { return static_cast<T&>(*addComponent(T::staticType())); }
    Component* getComponent(const TypeInfo& type) const;
    Component* getComponent(const std::string& typeName) const;
    template <class T> T* getComponent() const {
        return static_cast<T*>(getComponent(T::staticType()));
    }
    template <class T> std::vector<T*> getComponents() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

    // Calls the method on every component that has it; false when none has it.
    bool sendMessage(const std::string& method, const Value& arg = {});

private:
    friend class Engine;
    friend class Component;
    friend class Transform;
    friend class SceneLoader;
    void collect(const TypeInfo& type, bool includeInactive, std::vector<Component*>& out) const;
    void refreshActive(); // recomputes activeInHierarchy_ here and below
    std::unique_ptr<GameObject> detach();
    void attach(std::unique_ptr<GameObject> self, GameObject* newParent);
    void markPersistent(bool on);

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool destroying_ = false; // destroyImmediate is tearing this tree down
    bool persistent_ = false;
    bool live_ = false; // a root whose lifecycle runs (false while a loader builds it)
    Engine* engine_ = nullptr;
    GameObject* parent_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

bool isA(const Component& c, const TypeInfo& type); // type or a type derived from it

template <class T> std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (isA(*c, T::staticType())) out.push_back(static_cast<T*>(c.get()));
    return out;
}
template <class T> T* GameObject::getComponentInChildren(bool includeInactive) const {
    std::vector<Component*> found;
    collect(T::staticType(), includeInactive, found);
    return found.empty() ? nullptr : static_cast<T*>(found.front());
}
template <class T> std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<Component*> found;
    collect(T::staticType(), includeInactive, found);
    std::vector<T*> out;
    for (auto* c : found)
        out.push_back(static_cast<T*>(c));
    return out;
}

} // namespace engine
