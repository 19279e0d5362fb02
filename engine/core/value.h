// Dynamic values: what scene files, bindings, calls by name and the driver exchange with
// component fields. Object and component references travel as the object's handle.
#pragma once
#include <string>
#include <variant>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

struct Value;
struct ValueList {
    std::vector<Value> items;
};
struct ObjectHandle {
    Handle handle; // of a GameObject; {} is null
};

struct Value {
    using Data = std::variant<std::monostate, bool, int, double, std::string, Vec3, Color,
                              ObjectHandle, ValueList>;
    Data data;

    Value() = default;
    Value(bool v) : data(v) {}
    Value(int v) : data(v) {}
    Value(float v) : data(static_cast<double>(v)) {}
    Value(double v) : data(v) {}
    Value(const char* v) : data(std::string(v)) {}
    Value(std::string v) : data(std::move(v)) {}
    Value(Vec2 v) : data(Vec3(v)) {}
    Value(Vec3 v) : data(v) {}
    Value(Color v) : data(v) {}
    Value(ObjectHandle v) : data(v) {}
    Value(ValueList v) : data(std::move(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(data); }
    template <class T> bool is() const { return std::holds_alternative<T>(data); }
    template <class T> const T* as() const { return std::get_if<T>(&data); }

    // Typed reads that raise a content error naming the expected kind.
    bool toBool() const;
    int toInt() const;       // ints, and doubles that hold a whole number
    double toDouble() const; // ints and doubles
    const std::string& toString() const;
    Vec3 toVec3() const;
    Color toColor() const;
    std::string describe() const; // short text for logs and errors
};

} // namespace engine
