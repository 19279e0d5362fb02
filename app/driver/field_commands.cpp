// get, set, call: through the reflection table, the same one scene files and bindings use.
#include "app/driver/commands.h"
#include "engine/core/content_error.h"
#include "engine/core/engine.h"
#include "engine/core/loader.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace driver {

namespace {

// The reference belongs to the type table; callers keep it without owning it.
const engine::TypeInfo& typeNamed(const std::string& name) {
    const engine::TypeInfo* t = engine::types::find(name);
    if (!t) fail("unknown component type " + quote(name));
    return *t;
}

engine::Component& componentOf(engine::GameObject& o, const engine::TypeInfo& type) {
    engine::Component* c = o.getComponent(type);
    if (!c) fail("object " + quote(o.path()) + " has no " + type.name + " component");
    return *c;
}

// The field a get or set names, and the component that holds it (null for a static field).
struct FieldRef {
    // Set whenever fieldOf returns, since a field that is not found fails there.
    const engine::FieldInfo* field = nullptr;
    engine::Component* component = nullptr;
    std::string label; // "Type.field"
};

// Works out the target of a get or set in one of two ways: "static": true looks the field up on
// the named type and leaves the component null, otherwise "path" leads to an object and its
// component. Mixing the two fails, so a request cannot name an object that would then be ignored.
FieldRef fieldOf(Driver::State& s, const Args& a) {
    const std::string typeName = a.string("component");
    const std::string fieldName = a.string("field");
    const engine::TypeInfo& type = typeNamed(typeName);
    FieldRef r;
    r.label = typeName + "." + fieldName;
    if (a.optBool("static").value_or(false)) {
        if (a.has("path")) fail("a static field is named without \"path\"");
        r.field = type.findField(fieldName);
        if (!r.field) fail(typeName + " has no field " + quote(fieldName));
        // Without an object there is no component to read an instance field from, so it is refused
        // before get or set could be handed null.
        if (!r.field->isStatic) fail(r.label + " is not a static field: give \"path\" instead");
        return r;
    }
    if (!a.has("path"))
        fail(a.command() + " needs \"path\" (or \"static\": true for a static field)");
    engine::GameObject& o = objectAt(s.engine, a.string("path"));
    r.component = &componentOf(o, type);
    // The component's own type: a field of a derived type is found by its base's name too.
    r.field = r.component->type().findField(fieldName);
    if (!r.field) fail(typeName + " has no field " + quote(fieldName));
    return r;
}

// Converts "arg" to the kind the method declares, failing on a mismatch before the method runs.
// The label is used only in error sentences.
engine::Value argument(Driver::State& s, const engine::MethodInfo& m, const Args& a,
                       const std::string& label) {
    using engine::ArgKind;
    if (m.arg == ArgKind::None) {
        // has() tests presence alone, so even "arg": null is refused for a method without an
        // argument.
        if (a.has("arg")) fail(label + " takes no argument");
        return {};
    }
    if (!a.has("arg")) fail(label + " needs \"arg\"");
    const json& v = a.raw("arg");
    switch (m.arg) {
    case ArgKind::Int:
        // The range passed to integer() makes the narrowing cast lossless.
        return static_cast<int>(a.integer("arg", INT32_MIN, INT32_MAX));
    case ArgKind::Float:
        // The bounds lie just inside the range of a float, about 3.4028e38, so the value still
        // fits when it is narrowed to one.
        return a.number("arg", -3.4e38, 3.4e38);
    case ArgKind::String:
        return a.string("arg");
    case ArgKind::Bool:
        return a.boolean("arg");
    case ArgKind::Object:
        // null is a valid argument and passes an empty handle, whereas a path that leads to no
        // object fails in objectAt.
        if (v.is_null()) return engine::Value(engine::ObjectHandle{});
        if (!v.is_string()) fail("\"arg\" of " + label + " must be an object path or null");
        return engine::objectToValue(&objectAt(s.engine, v.get<std::string>()));
    case ArgKind::None:
        break;
    }
    return {};
}

// Expects a list of bindings, each itself a list with the method name as its third item: [x, y,
// "Play"] matches "Play" whatever x and y are. A value of another shape counts as no match.
bool bindingsCall(const engine::Value& list, const std::string& method) {
    const auto* l = list.as<engine::ValueList>();
    if (!l) return false;
    for (const auto& b : l->items) {
        const auto* one = b.as<engine::ValueList>();
        // The size test has to come first, as it guards the access to items[2].
        if (one && one->items.size() >= 3 && one->items[2].is<std::string>() &&
            *one->items[2].as<std::string>() == method)
            return true;
    }
    return false;
}

} // namespace

// Looks through the component's non-static fields, taking those that are an event or a list of
// events, and stops at the first binding to the method. Only the name is compared, not the object
// the binding calls.
bool bindsMethod(const engine::Component& c, const std::string& method) {
    for (const engine::FieldInfo* f : c.type().allFields()) {
        if (f->isStatic) continue;
        const auto kind = f->type.kind;
        const bool listOfEvents = kind == engine::Kind::List && f->type.element &&
                                  f->type.element->kind == engine::Kind::Event;
        // Other kinds are skipped before the getter runs, so their values are never read or
        // converted.
        if (kind != engine::Kind::Event && !listOfEvents) continue;
        engine::Value v = f->get(&c);
        if (kind == engine::Kind::Event) {
            if (bindingsCall(v, method)) return true;
        } else if (const auto* events = v.as<engine::ValueList>()) {
            // A list of events is nested one level deeper: each item is a binding list of its own.
            for (const auto& e : events->items)
                if (bindingsCall(e, method)) return true;
        }
    }
    return false;
}

void addFieldCommands(CommandTable& t) {
    t["get"] = [](Driver::State& s, const Args& a) {
        a.allow({"path", "component", "field", "static"});
        FieldRef r = fieldOf(s, a);
        try {
            // The component is null for a static field, so the getter of a static field has to
            // work without one.
            return json{{"value", toJson(r.field->get(r.component))}};
        } catch (const engine::ContentError& e) {
            fail("reading " + r.label + " failed: " + e.what());
        }
    };

    t["set"] = [](Driver::State& s, const Args& a) {
        a.allow({"path", "component", "field", "static", "value"});
        FieldRef r = fieldOf(s, a);
        // Only a missing "value" fails here; an explicit null goes on to the conversion, which
        // decides by the field's type.
        const json& raw = a.raw("value");
        engine::Value v;
        auto& e = s.engine;
        // Conversion is finished before the setter is called, so a value of the wrong type leaves
        // the field as it was. The two steps are caught separately to tell a bad value from a
        // setter that failed.
        try {
            // The lambda lets the conversion turn object paths inside the value into objects of
            // the running game.
            v = engine::jsonToValue(raw, r.field->type,
                                    [&e](const std::string& p) { return e.find(p); });
        } catch (const engine::ContentError& err) {
            fail("wrong value for " + r.label + " (" + r.field->type.describe() +
                 "): " + err.what());
        }
        try {
            r.field->set(r.component, v);
        } catch (const engine::ContentError& err) {
            fail("setting " + r.label + " failed: " + err.what());
        }
        return json::object();
    };

    t["call"] = [](Driver::State& s, const Args& a) {
        a.allow({"path", "component", "method", "arg"});
        auto& e = s.engine;
        engine::GameObject& o = objectAt(e, a.string("path"));
        const std::string typeName = a.string("component");
        const std::string methodName = a.string("method");
        engine::Component& c = componentOf(o, typeNamed(typeName));
        // Looked up on the component's actual type, so a method of a derived type can be called
        // under its base's name.
        const engine::MethodInfo* m = c.type().findMethod(methodName);
        const std::string label = typeName + "." + methodName;
        if (!m) fail(typeName + " has no method " + quote(methodName));
        // The argument is checked before invoke, so a bad request has no effect on the game.
        engine::Value arg = argument(s, *m, a, label);
        // As a binding calls it: a content error stops this call, is logged and answered.
        // Faults caught further in (a sequence, an event the method raises) are logged by
        // the engine; they are answered too, from the lines logged during the call.
        const size_t logBefore = engine::log::count();
        try {
            m->invoke(c, arg);
        } catch (const std::exception& err) {
            // Logged first, because fail throws and nothing after it would run.
            e.reportContentError(&c, methodName, err.what());
            fail("content error in " + label + ": " + err.what());
        }
        // rfind with position 0 matches only at the start of a line. The first such line becomes
        // the answer; by then the method has run to its end, so its effects remain although the
        // answer is a failure.
        for (const auto& line : engine::log::since(logBefore))
            if (line.rfind("content error", 0) == 0)
                fail("the call to " + label + " logged: " + line);
        // An empty object becomes a plain "ok": true; what the method returns is not passed on.
        return json::object();
    };
}

} // namespace driver
