/*
 * Finds fields and methods by name along a chain of base types, turns object references and event
 * bindings into values and back, runs bindings, and names the field behind a dead reference. Types
 * enter through types::add, and the lookups by component name and the search of static fields
 * depend on that registry. Event::invoke resolves a binding's target, finds the method through the
 * component's TypeInfo and calls it under the engine's guard. Nested events share one set of
 * global counters, which the outermost event resets.
 */
#include "engine/core/reflect.h"

#include <map>
#include <unordered_map>

#include "engine/core/engine.h"

namespace engine {

std::string FieldType::describe() const {
    switch (kind) {
    case Kind::Bool:
        return "bool";
    case Kind::Int:
        return "int";
    case Kind::Float:
        return "float";
    case Kind::String:
        return "string";
    case Kind::Vec2:
        return "vector2";
    case Kind::Vec3:
        return "vector3";
    case Kind::Color:
        return "colour";
    case Kind::Object:
        return "object reference";
    case Kind::Component:
        return componentType + " reference";
    case Kind::Sprite:
        return "sprite name";
    case Kind::Sound:
        return "sound name";
    case Kind::Event:
        return "binding list";
    case Kind::List:
        // The element describes itself in turn, so a list of Int reads "list of int".
        return "list of " + (element ? element->describe() : std::string("?"));
    }
    return "?";
}

namespace {
// A field that no type has to register: findField offers it for every type. Writing goes through
// setEnabled, not straight to the flag.
const FieldInfo& enabledField() {
    static const FieldInfo f{"enabled",
                             {Kind::Bool},
                             false,
                             [](const Component* c) { return Value(c->enabled()); },
                             [](Component* c, const Value& v) { c->setEnabled(v.toBool()); }};
    return f;
}
} // namespace

const FieldInfo* TypeInfo::findField(const std::string& n) const {
    // The most derived type is searched first, so its field hides a base field of the same name.
    for (const TypeInfo* t = this; t; t = t->base) {
        auto it = t->fieldIndex.find(n);
        if (it != t->fieldIndex.end()) return &t->fields[it->second];
    }
    // Checked last, so a type that registers its own "enabled" keeps it.
    if (n == "enabled") return &enabledField();
    return nullptr;
}

const MethodInfo* TypeInfo::findMethod(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        auto it = t->methodIndex.find(n);
        if (it != t->methodIndex.end()) return &t->methods[it->second];
    }
    return nullptr;
}

bool TypeInfo::derivesFrom(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

// Base fields come first, then this type's own in their registered order. Unlike findField, a base
// field hidden by a derived one is still listed.
std::vector<const FieldInfo*> TypeInfo::allFields() const {
    std::vector<const FieldInfo*> out;
    if (base) out = base->allFields();
    for (auto& f : fields)
        out.push_back(&f);
    return out;
}

std::vector<const MethodInfo*> TypeInfo::allMethods() const {
    std::vector<const MethodInfo*> out;
    if (base) out = base->allMethods();
    for (auto& m : methods)
        out.push_back(&m);
    return out;
}

namespace types {
namespace {
// Built on first use, so types can be added during static initialisation, whatever order the
// source files are initialised in.
std::map<std::string, TypeInfo*>& registry() {
    static std::map<std::string, TypeInfo*> r;
    return r;
}
// The loader asks once per component it builds: a hashed index beside the ordered list.
std::unordered_map<std::string, TypeInfo*>& index() {
    static std::unordered_map<std::string, TypeInfo*> i;
    return i;
}
} // namespace
// Only the pointer is stored, so the TypeInfo must outlive the registry's use. Adding a name again
// replaces the earlier type in both maps, which must stay in step.
void add(TypeInfo* type) {
    registry()[type->name] = type;
    index()[type->name] = type;
}
const TypeInfo* find(const std::string& name) {
    auto it = index().find(name);
    return it == index().end() ? nullptr : it->second;
}
// In name order, from the ordered map, so searches over all types visit them in the same order on
// each run.
std::vector<const TypeInfo*> all() {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : registry())
        out.push_back(t);
    return out;
}
} // namespace types

// A null object becomes an empty handle, which objectFromValue reads back as null.
Value objectToValue(const GameObject* o) { return ObjectHandle{o ? o->handle() : Handle{}}; }

GameObject* objectFromValue(const Value& v) {
    if (v.isNull()) return nullptr;
    if (auto* h = v.as<ObjectHandle>()) {
        if (h->handle.index == 0) return nullptr;
        // A value may carry any handle (the driver builds them from text): check the kind.
        return dynamic_cast<GameObject*>(handles::resolve(h->handle));
    }
    contentError("expected an object reference, got " + v.describe());
}

// No object is a valid null reference, but an object lacking the component is a content error.
Component* componentFromValue(const Value& v, const TypeInfo& type) {
    GameObject* o = objectFromValue(v);
    if (!o) return nullptr;
    Component* c = o->getComponent(type);
    if (!c) contentError("object " + o->path() + " has no " + type.name);
    return c;
}

// ---- bindings ----------------------------------------------------------------------

namespace {
// Bindings that raise events whose bindings raise the first again would never end: one
// outermost event may nest this deep and make this many calls in all.
constexpr int kMaxEventDepth = 16;
constexpr int kMaxEventCalls = 1000;
int g_eventDepth = 0, g_eventCalls = 0;
bool g_eventRunaway = false;
// Counts the level down on every way out of invoke, early returns and exceptions included.
struct EventNesting {
    EventNesting() { ++g_eventDepth; }
    ~EventNesting() { --g_eventDepth; }
};
} // namespace

void Event::invoke() const {
    // Depth 0 means no other event is running, so this one starts a fresh budget for everything it
    // sets off.
    if (g_eventDepth == 0) {
        g_eventCalls = 0;
        g_eventRunaway = false;
    }
    if (g_eventRunaway) return;
    // Tested before this level is counted: the outermost event sees depth 0, so sixteen levels can
    // be open and the seventeenth is refused. The flag then makes the levels above stop as well,
    // so the report appears once.
    if (g_eventDepth >= kMaxEventDepth || g_eventCalls >= kMaxEventCalls) {
        g_eventRunaway = true;
        if (auto* eng = Engine::currentOrNull())
            eng->reportContentError(nullptr, "binding",
                                    "bindings raise each other without end; the rest is skipped");
        return;
    }
    EventNesting nesting;
    // Copy: a call may change the list (or destroy its owner).
    const auto calls = bindings;
    for (const auto& b : calls) {
        // An event raised by the previous call may have set the flag.
        if (g_eventRunaway) return;
        ++g_eventCalls;
        auto* target = dynamic_cast<GameObject*>(handles::resolve(b.target));
        auto* eng = Engine::currentOrNull();
        if (!eng) return;
        if (!target) {
            eng->reportContentError(nullptr, b.method, "binding target is not set or gone");
            continue;
        }
        bool found = false;
        // An unknown component name leaves this null, so the loop below skips every component and
        // the binding is reported as having no match.
        const TypeInfo* wanted = b.component.empty() ? nullptr : types::find(b.component);
        for (auto& c : target->components()) {
            if (!b.component.empty() && (!wanted || !isA(*c, *wanted))) continue;
            const MethodInfo* m = c->type().findMethod(b.method);
            if (!m) continue;
            found = true;
            Component* comp = c.get();
            eng->guarded(comp, b.method.c_str(), [&] { m->invoke(*comp, b.arg); });
            // Only the first component that has the method is called. Leaving at once also matters
            // because the call may have changed the component list being walked.
            break;
        }
        if (!found)
            eng->reportContentError(
                nullptr, b.method,
                "binding target " + target->path() + " has no " +
                    (b.component.empty() ? std::string("component") : b.component) +
                    " with method " + b.method);
    }
}

void Event::add(GameObject& target, std::string component, std::string method, Value arg) {
    bindings.push_back({target.handle(), std::move(component), std::move(method), std::move(arg)});
}

// Each binding becomes a list of four items: target, component, method, argument. eventFromValue
// reads them by position, so both must keep this order.
Value eventToValue(const Event& e) {
    ValueList l;
    for (auto& b : e.bindings) {
        ValueList one;
        one.items = {Value(ObjectHandle{b.target}), Value(b.component), Value(b.method), b.arg};
        l.items.emplace_back(std::move(one));
    }
    return l;
}

Event eventFromValue(const Value& v) {
    Event e;
    if (v.isNull()) return e;
    auto* l = v.as<ValueList>();
    if (!l) contentError("expected a binding list, got " + v.describe());
    for (auto& item : l->items) {
        auto* one = item.as<ValueList>();
        // The argument may be left out: three items make a binding with a default one.
        if (!one || one->items.size() < 3)
            contentError("a binding needs target, component, method");
        Binding b;
        auto* h = one->items[0].as<ObjectHandle>();
        // A target that is not an object reference leaves the default handle instead of raising an
        // error here.
        if (h) b.target = h->handle;
        b.component = one->items[1].isNull() ? "" : one->items[1].toString();
        b.method = one->items[2].toString();
        if (one->items.size() > 3) b.arg = one->items[3];
        e.bindings.push_back(std::move(b));
    }
    return e;
}

// ---- naming a dead reference -------------------------------------------------------------

namespace {
// With the field name "items", kWhole gives "items" and position 2 gives "items[2]".
std::string located(const FieldInfo& f, long long at) {
    return at == FieldInfo::kWhole ? f.name : f.name + "[" + std::to_string(at) + "]";
}

// Depth first: an object's own components come before its children, and the first match wins. An
// empty string means that nothing in this tree holds the reference.
std::string findIn(const GameObject& o, const void* ref) {
    for (const auto& c : o.components())
        for (const FieldInfo* f : c->type().allFields()) {
            if (f->isStatic || !f->locate) continue;
            const long long at = f->locate(c.get(), ref);
            if (at != FieldInfo::kNowhere)
                return located(*f, at) + " is not set or is gone (" + c->type().name + " on " +
                       o.path() + ")";
        }
    for (const auto& child : o.children()) {
        std::string found = findIn(*child, ref);
        if (!found.empty()) return found;
    }
    return "";
}
} // namespace

// Static fields are tried first, with no component to read from, then the object trees under the
// engine's roots. The result is empty when neither has the reference, or when no engine is current
// and no static matches.
std::string describeReference(const void* ref) {
    for (const TypeInfo* t : types::all())
        for (const FieldInfo& f : t->fields) {
            if (!f.isStatic || !f.locate) continue;
            const long long at = f.locate(nullptr, ref);
            if (at == FieldInfo::kNowhere) continue;
            // For a static of this name the message speaks of the absent component, not of the
            // field.
            if (f.name == "Instance" || f.name == "instance")
                return "no " + t->name + " in the scene";
            return located(f, at) + " is not set or is gone (static of " + t->name + ")";
        }
    if (Engine* e = Engine::currentOrNull())
        for (const GameObject* root : e->roots()) {
            std::string found = findIn(*root, ref);
            if (!found.empty()) return found;
        }
    return "";
}

void absentReference(const void* ref, const char* typeName) {
    const std::string field = describeReference(ref);
    // Relies on contentError not returning; the general message below is for a reference that no
    // registered field holds.
    if (!field.empty()) contentError(field);
    contentError(std::string("reference to ") + typeName + " is not set or its target is gone");
}

} // namespace engine
