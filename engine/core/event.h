// Designer bindings: a button click or an event hook calls a method by name on a component
// of a target object, with an optional argument.
#pragma once
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/value.h"

namespace engine {

class GameObject;

struct Binding {
    Handle target;         // the target object
    std::string component; // type name; empty: every component that has the method
    std::string method;
    Value arg;
};

// A list of bindings raised together, in order. Each call is guarded: a fault in one is
// logged as a content error and the next one still runs.
struct Event {
    std::vector<Binding> bindings;
    void invoke() const;
    bool empty() const { return bindings.empty(); }
    // Adds a binding in code (tests, runtime wiring).
    void add(GameObject& target, std::string component, std::string method, Value arg = {});
};

// Binding lists travel as lists of [targetObject, component, method, arg] values.
Value eventToValue(const Event& e);
Event eventFromValue(const Value& v);

} // namespace engine
