/*
 * Converts dynamic values to the type a reader asks for, accepting a few related kinds and raising
 * a content error for the rest. Each typed read tries the stored alternatives in turn and falls
 * through to wrong(), which puts describe()'s text into the message.
 */
#include "engine/core/value.h"

#include <cmath>
#include <sstream>

#include "engine/core/content_error.h"

namespace engine {

namespace {
// Being noreturn, it lets the typed reads end without a return value.
[[noreturn]] void wrong(const char* expected, const Value& v) {
    contentError(std::string("expected ") + expected + ", got " + v.describe());
}
} // namespace

// Whole numbers count, with 0 as false; doubles are refused.
bool Value::toBool() const {
    if (auto* b = as<bool>()) return *b;
    if (auto* i = as<int>()) return *i != 0;
    wrong("a bool", *this);
}

int Value::toInt() const {
    if (auto* i = as<int>()) return *i;
    if (auto* d = as<double>()) {
        // Infinities and NaN are ruled out first, and the bound keeps the cast within int: 3.0
        // gives 3, while 3.5 and 3e9 are errors.
        if (std::isfinite(*d) && std::floor(*d) == *d && std::fabs(*d) <= 2147483647.0)
            return static_cast<int>(*d);
        wrong("an integer", *this);
    }
    if (auto* b = as<bool>()) return *b ? 1 : 0;
    wrong("an integer", *this);
}

double Value::toDouble() const {
    if (auto* d = as<double>()) return *d;
    if (auto* i = as<int>()) return *i;
    wrong("a number", *this);
}

// The reference points into this value, so it holds only while the value lives unchanged.
const std::string& Value::toString() const {
    if (auto* s = as<std::string>()) return *s;
    wrong("a string", *this);
}

Vec3 Value::toVec3() const {
    if (auto* v = as<Vec3>()) return *v;
    if (auto* l = as<ValueList>(); l && (l->items.size() == 2 || l->items.size() == 3)) {
        Vec3 r;
        r.x = static_cast<float>(l->items[0].toDouble());
        r.y = static_cast<float>(l->items[1].toDouble());
        if (l->items.size() == 3) r.z = static_cast<float>(l->items[2].toDouble());
        return r;
    }
    wrong("a vector", *this);
}

Color Value::toColor() const {
    if (auto* c = as<Color>()) return *c;
    // Three numbers leave alpha at Color's default.
    if (auto* l = as<ValueList>(); l && (l->items.size() == 3 || l->items.size() == 4)) {
        Color c;
        c.r = static_cast<float>(l->items[0].toDouble());
        c.g = static_cast<float>(l->items[1].toDouble());
        c.b = static_cast<float>(l->items[2].toDouble());
        if (l->items.size() == 4) c.a = static_cast<float>(l->items[3].toDouble());
        return c;
    }
    wrong("a colour", *this);
}

// Strings are quoted, so the text "5" can be told from the number 5, and lists give just their
// size to keep messages short.
std::string Value::describe() const {
    std::ostringstream o;
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                o << "null";
            else if constexpr (std::is_same_v<T, bool>)
                o << (v ? "true" : "false");
            else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>)
                o << v;
            else if constexpr (std::is_same_v<T, std::string>)
                o << '"' << v << '"';
            else if constexpr (std::is_same_v<T, Vec3>)
                o << "[" << v.x << ", " << v.y << ", " << v.z << "]";
            else if constexpr (std::is_same_v<T, Color>)
                o << "colour";
            else if constexpr (std::is_same_v<T, ObjectHandle>)
                o << "object";
            else
                o << "a list of " << v.items.size();
        },
        data);
    return o.str();
}

} // namespace engine
