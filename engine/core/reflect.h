// Reflection: each component type lists its fields and callable methods once, next to the
// class. The one table serves the scene loader, calls by name, bindings, messages, copies
// and the automation driver.
//
//   class Spinner : public engine::Component {
//       SALON_COMPONENT(Spinner)
//   public:
//       float speed = 90;
//       void Stop();
//   };
//   SALON_REFLECT(Spinner, r) {          // in the .cpp
//       r.field("speed", &Spinner::speed);
//       r.method("Stop", &Spinner::Stop);
//       r.order(-100);                   // execution order: lower runs first
//   }
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/value.h"

namespace engine {

enum class Kind {
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Color,
    Object,
    Component,
    Sprite,
    Sound,
    Event,
    List
};

struct FieldType {
    Kind kind = Kind::Int;
    std::string componentType;                // Kind::Component: the referenced type's name
    std::shared_ptr<const FieldType> element; // Kind::List
    std::string describe() const;
};

struct FieldInfo {
    std::string name;
    FieldType type;
    bool isStatic = false;
    std::function<Value(const Component*)> get;
    std::function<void(Component*, const Value&)> set; // raises ContentError on a bad value
    // Reference fields: where `ref` (the address of a Ref) lies in this field of the component
    // (null for a static field): kWhole for the field itself, the index for an entry of a
    // list, kNowhere otherwise. It lets a dead reference name its field.
    static constexpr long long kWhole = -1, kNowhere = -2;
    std::function<long long(const Component*, const void* ref)> locate;
};

// "shampo is not set or is gone (ShampoDrag on Bottle)", "ShampoDrops1[3] is not set or is
// gone (References on Hub)", "no References in the scene" for a static instance: names the
// reflected field that holds the Ref at that address, among the running engine's components
// and the types' static fields; empty when no field holds it (a copy on the stack).
std::string describeReference(const void* ref);

enum class ArgKind { None, Int, Float, String, Bool, Object };

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    bool coroutine = false;
    std::function<void(Component&, const Value&)> invoke;   // starts it when a coroutine
    std::function<Task(Component&, const Value&)> makeTask; // coroutines only
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    int executionOrder = 0;
    // False when the type keeps Component's empty update / lateUpdate: the frame skips it.
    bool hasUpdate = true, hasLateUpdate = true;
    // False when the type keeps Component's empty onTriggerStay: a contact that stays, which
    // is told every step, passes it by.
    bool hasTriggerStay = true;
    std::function<std::unique_ptr<Component>()> create; // null for abstract types
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    // Searches base types too; every component also has the field "enabled".
    const FieldInfo* findField(const std::string& n) const;
    const MethodInfo* findMethod(const std::string& n) const; // searches base types too
    bool derivesFrom(const TypeInfo& other) const;
    // All fields, base types first.
    std::vector<const FieldInfo*> allFields() const;
    std::vector<const MethodInfo*> allMethods() const;

    std::unordered_map<std::string, size_t> fieldIndex, methodIndex;
};

namespace types {
void add(TypeInfo* type);
const TypeInfo* find(const std::string& name);
std::vector<const TypeInfo*> all();
} // namespace types

// ---- value conversion for field types --------------------------------------------------

template <class T, class = void> struct Traits;

template <> struct Traits<bool> {
    static FieldType type() { return {Kind::Bool}; }
    static Value to(bool v) { return v; }
    static bool from(const Value& v) { return v.toBool(); }
};
template <> struct Traits<int> {
    static FieldType type() { return {Kind::Int}; }
    static Value to(int v) { return v; }
    static int from(const Value& v) { return v.toInt(); }
};
template <class E> struct Traits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static FieldType type() { return {Kind::Int}; }
    static Value to(E v) { return static_cast<int>(v); }
    static E from(const Value& v) { return static_cast<E>(v.toInt()); }
};
template <> struct Traits<float> {
    static FieldType type() { return {Kind::Float}; }
    static Value to(float v) { return v; }
    static float from(const Value& v) { return static_cast<float>(v.toDouble()); }
};
template <> struct Traits<std::string> {
    static FieldType type() { return {Kind::String}; }
    static Value to(const std::string& v) { return v; }
    static std::string from(const Value& v) { return v.toString(); }
};
template <> struct Traits<Vec2> {
    static FieldType type() { return {Kind::Vec2}; }
    static Value to(Vec2 v) { return Vec3(v); }
    static Vec2 from(const Value& v) { return v.toVec3().xy(); }
};
template <> struct Traits<Vec3> {
    static FieldType type() { return {Kind::Vec3}; }
    static Value to(Vec3 v) { return v; }
    static Vec3 from(const Value& v) { return v.toVec3(); }
};
template <> struct Traits<Color> {
    static FieldType type() { return {Kind::Color}; }
    static Value to(Color v) { return v; }
    static Color from(const Value& v) { return v.toColor(); }
};
template <> struct Traits<SpriteAsset> {
    static FieldType type() { return {Kind::Sprite}; }
    static Value to(const SpriteAsset& v) { return v.name; }
    static SpriteAsset from(const Value& v) { return {v.isNull() ? "" : v.toString()}; }
};
template <> struct Traits<SoundAsset> {
    static FieldType type() { return {Kind::Sound}; }
    static Value to(const SoundAsset& v) { return v.name; }
    static SoundAsset from(const Value& v) { return {v.isNull() ? "" : v.toString()}; }
};
template <> struct Traits<Event> {
    static FieldType type() { return {Kind::Event}; }
    static Value to(const Event& v) { return eventToValue(v); }
    static Event from(const Value& v) { return eventFromValue(v); }
};

Value objectToValue(const GameObject* o);
GameObject* objectFromValue(const Value& v); // null for null; content error for a wrong kind
Component* componentFromValue(const Value& v, const TypeInfo& type);

template <> struct Traits<Ref<GameObject>> {
    static FieldType type() { return {Kind::Object}; }
    static Value to(const Ref<GameObject>& v) { return objectToValue(v.get()); }
    static Ref<GameObject> from(const Value& v) { return objectFromValue(v); }
};
template <class C> struct Traits<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static FieldType type() { return {Kind::Component, C::staticTypeName()}; }
    static Value to(const Ref<C>& v) { return objectToValue(v ? &v->gameObject() : nullptr); }
    static Ref<C> from(const Value& v) {
        return static_cast<C*>(componentFromValue(v, C::staticType()));
    }
};
template <class E> struct Traits<std::vector<E>> {
    static FieldType type() {
        return {Kind::List, "", std::make_shared<const FieldType>(Traits<E>::type())};
    }
    static Value to(const std::vector<E>& v) {
        ValueList l;
        l.items.reserve(v.size());
        for (const auto& e : v)
            l.items.push_back(Traits<E>::to(e));
        return l;
    }
    static std::vector<E> from(const Value& v) {
        std::vector<E> out;
        if (v.isNull()) return out;
        const auto* l = v.as<ValueList>();
        if (!l) contentError("expected a list, got " + v.describe());
        out.reserve(l->items.size());
        for (const auto& e : l->items)
            out.push_back(Traits<E>::from(e));
        return out;
    }
};

// ---- method arguments ----------------------------------------------------------------

template <class A> struct ArgTraits;
template <> struct ArgTraits<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static int from(const Value& v) { return v.toInt(); }
};
template <> struct ArgTraits<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static float from(const Value& v) { return static_cast<float>(v.toDouble()); }
};
template <> struct ArgTraits<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static bool from(const Value& v) { return v.toBool(); }
};
template <> struct ArgTraits<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static std::string from(const Value& v) { return v.toString(); }
};
template <> struct ArgTraits<GameObject*> {
    static constexpr ArgKind kind = ArgKind::Object;
    static GameObject* from(const Value& v) { return objectFromValue(v); }
};

template <class F> struct RefLocator { static constexpr bool kRef = false; };
template <class X> struct RefLocator<Ref<X>> {
    static constexpr bool kRef = true;
    static long long at(const Ref<X>& field, const void* ref) {
        return static_cast<const void*>(&field) == ref ? FieldInfo::kWhole : FieldInfo::kNowhere;
    }
};
template <class X> struct RefLocator<std::vector<Ref<X>>> {
    static constexpr bool kRef = true;
    static long long at(const std::vector<Ref<X>>& list, const void* ref) {
        const auto here = reinterpret_cast<uintptr_t>(ref);
        const auto first = reinterpret_cast<uintptr_t>(list.data());
        const auto end = first + list.size() * sizeof(Ref<X>);
        if (list.empty() || here < first || here >= end) return FieldInfo::kNowhere;
        return static_cast<long long>((here - first) / sizeof(Ref<X>));
    }
};

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& t) : t_(t) {}

    // Members of T or of a base of T (a mixin the type embeds).
    template <class F, class B>
    requires std::is_base_of_v<B, T> TypeBuilder& field(const char* name, F B::*member) {
        FieldInfo f{name, Traits<F>::type(), false, nullptr, nullptr};
        f.get = [member](const Component* c) {
            return Traits<F>::to(static_cast<const T*>(c)->*member);
        };
        f.set = [member](Component* c, const Value& v) {
            static_cast<T*>(c)->*member = Traits<F>::from(v);
        };
        if constexpr (RefLocator<F>::kRef)
            f.locate = [member](const Component* c, const void* ref) {
                return RefLocator<F>::at(static_cast<const T*>(c)->*member, ref);
            };
        return add(std::move(f));
    }
    // A field kept inside a member (an array of records): `access` returns it by reference.
    template <class F, class A>
    requires std::is_invocable_r_v<F&, A, T&> TypeBuilder& fieldAt(const char* name, A access) {
        FieldInfo f{name, Traits<F>::type(), false, nullptr, nullptr};
        f.get = [access](const Component* c) {
            return Traits<F>::to(access(*const_cast<T*>(static_cast<const T*>(c))));
        };
        f.set = [access](Component* c, const Value& v) {
            access(*static_cast<T*>(c)) = Traits<F>::from(v);
        };
        if constexpr (RefLocator<F>::kRef)
            f.locate = [access](const Component* c, const void* ref) {
                return RefLocator<F>::at(access(*const_cast<T*>(static_cast<const T*>(c))), ref);
            };
        return add(std::move(f));
    }
    // A field read and written through accessors (built-in state such as Image.fill).
    template <class F, class G, class S>
    TypeBuilder& property(const char* name, G getter, S setter) {
        FieldInfo f{name, Traits<F>::type(), false, nullptr, nullptr};
        f.get = [getter](const Component* c) {
            return Traits<F>::to(std::invoke(getter, static_cast<const T*>(c)));
        };
        f.set = [setter](Component* c, const Value& v) {
            std::invoke(setter, static_cast<T*>(c), Traits<F>::from(v));
        };
        return add(std::move(f));
    }
    template <class F> TypeBuilder& staticField(const char* name, F* variable) {
        FieldInfo f{name, Traits<F>::type(), true, nullptr, nullptr};
        f.get = [variable](const Component*) { return Traits<F>::to(*variable); };
        f.set = [variable](Component*, const Value& v) { *variable = Traits<F>::from(v); };
        if constexpr (RefLocator<F>::kRef)
            f.locate = [variable](const Component*, const void* ref) {
                return RefLocator<F>::at(*variable, ref);
            };
        return add(std::move(f));
    }
    // A static field read and written through functions (state that is not one variable).
    template <class F, class G, class S>
    TypeBuilder& staticProperty(const char* name, G getter, S setter) {
        FieldInfo f{name, Traits<F>::type(), true, nullptr, nullptr};
        f.get = [getter](const Component*) { return Traits<F>::to(getter()); };
        f.set = [setter](Component*, const Value& v) { setter(Traits<F>::from(v)); };
        return add(std::move(f));
    }

    template <class R, class B>
    requires std::is_base_of_v<B, T> TypeBuilder& method(const char* name, R (B::*fn)()) {
        MethodInfo m{name, ArgKind::None};
        if constexpr (std::is_same_v<R, Task>) {
            m.coroutine = true;
            m.makeTask = [fn](Component& c, const Value&) { return (static_cast<T&>(c).*fn)(); };
            m.invoke = [fn, name](Component& c, const Value&) {
                c.startCoroutine((static_cast<T&>(c).*fn)(), name);
            };
        } else {
            m.invoke = [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); };
        }
        return add(std::move(m));
    }
    template <class R, class B, class A>
    requires std::is_base_of_v<B, T> TypeBuilder& method(const char* name, R (B::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        MethodInfo m{name, ArgTraits<Arg>::kind};
        if constexpr (std::is_same_v<R, Task>) {
            m.coroutine = true;
            m.makeTask = [fn](Component& c, const Value& v) {
                return (static_cast<T&>(c).*fn)(ArgTraits<Arg>::from(v));
            };
            m.invoke = [fn, name](Component& c, const Value& v) {
                c.startCoroutine((static_cast<T&>(c).*fn)(ArgTraits<Arg>::from(v)), name);
            };
        } else {
            m.invoke = [fn](Component& c, const Value& v) {
                (static_cast<T&>(c).*fn)(ArgTraits<Arg>::from(v));
            };
        }
        return add(std::move(m));
    }
    TypeBuilder& order(int executionOrder) {
        t_.executionOrder = executionOrder;
        return *this;
    }

private:
    TypeBuilder& add(FieldInfo f);
    TypeBuilder& add(MethodInfo m);
    TypeInfo& t_;
};

template <class T> TypeBuilder<T>& TypeBuilder<T>::add(FieldInfo f) {
    t_.fieldIndex[f.name] = t_.fields.size();
    t_.fields.push_back(std::move(f));
    return *this;
}
template <class T> TypeBuilder<T>& TypeBuilder<T>::add(MethodInfo m) {
    t_.methodIndex[m.name] = t_.methods.size();
    t_.methods.push_back(std::move(m));
    return *this;
}

// Whether T (or a base between it and Component) overrides update / lateUpdate. An override
// that is not public cannot be looked at and counts as one.
template <class T, class = void> struct OverridesUpdate : std::true_type {};
template <class T>
struct OverridesUpdate<T, std::void_t<decltype(&T::update)>>
    : std::bool_constant<!std::is_same_v<decltype(&T::update), void (Component::*)()>> {};
template <class T, class = void> struct OverridesLateUpdate : std::true_type {};
template <class T>
struct OverridesLateUpdate<T, std::void_t<decltype(&T::lateUpdate)>>
    : std::bool_constant<!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>> {};
template <class T, class = void> struct OverridesTriggerStay : std::true_type {};
template <class T>
struct OverridesTriggerStay<T, std::void_t<decltype(&T::onTriggerStay)>>
    : std::bool_constant<
          !std::is_same_v<decltype(&T::onTriggerStay), void (Component::*)(Collider&)>> {};

template <class T>
TypeInfo* buildType(const char* name, const TypeInfo* base, void (*reflect)(TypeBuilder<T>&)) {
    auto* t = new TypeInfo; // lives for the whole process, like the type itself
    t->name = name;
    t->base = base;
    if (base) t->executionOrder = base->executionOrder;
    t->hasUpdate = OverridesUpdate<T>::value;
    t->hasLateUpdate = OverridesLateUpdate<T>::value;
    t->hasTriggerStay = OverridesTriggerStay<T>::value;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        t->create = [] { return std::unique_ptr<Component>(new T()); };
    TypeBuilder<T> b(*t);
    reflect(b);
    types::add(t);
    return t;
}

} // namespace engine

#define SALON_COMPONENT(T)                                                                         \
public:                                                                                            \
    static const char* staticTypeName() { return #T; }                                             \
    static const ::engine::TypeInfo& staticType();                                                 \
    const ::engine::TypeInfo& type() const override { return staticType(); }                       \
                                                                                                   \
private:

#define SALON_REFLECT_IMPL(T, BASE, r)                                                             \
    static void salonReflect_##T(::engine::TypeBuilder<T>& r);                                     \
    const ::engine::TypeInfo& T::staticType() {                                                    \
        static const ::engine::TypeInfo* t = ::engine::buildType<T>(#T, BASE, salonReflect_##T);   \
        return *t;                                                                                 \
    }                                                                                              \
    [[maybe_unused]] static const bool salonRegistered_##T = (T::staticType(), true);              \
    static void salonReflect_##T([[maybe_unused]] ::engine::TypeBuilder<T>& r)

// A component type with no reflected base.
#define SALON_REFLECT(T, r) SALON_REFLECT_IMPL(T, nullptr, r)
// A component type that inherits the fields and methods of a reflected base type.
#define SALON_REFLECT_DERIVED(T, BASE, r) SALON_REFLECT_IMPL(T, &BASE::staticType(), r)
