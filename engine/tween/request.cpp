/*
 * Turns a list of named arguments into a running tween. request first reads the arguments into
 * plain locals, then picks the property, makes the tween with to, and sets ease, delay, loops and
 * direction through the returned handle. Arguments that cannot be used are reported to the engine
 * as content errors and dropped, so one wrong value does not stop the rest.
 */
#include "engine/tween/request.h"

#include <optional>

namespace engine::tween {

namespace {

const char* nameOf(Request what) {
    switch (what) {
    case Request::MoveTo:
        return "MoveTo";
    case Request::MoveFrom:
        return "MoveFrom";
    case Request::ScaleTo:
        return "ScaleTo";
    case Request::ScaleFrom:
        return "ScaleFrom";
    case Request::RotateTo:
        return "RotateTo";
    case Request::RotateFrom:
        return "RotateFrom";
    }
    return "request";
}

void bad(GameObject& o, Request what, const std::string& why) {
    o.engine().reportContentError(nullptr, "",
                                  "object " + o.path() + ", tween " + nameOf(what) + ": " + why);
}

// 0 none, 1 loop, 2 ping-pong; nullopt when the value names none of them.
std::optional<int> loopTypeOf(const Value& v) {
    // Text has to match one of these spellings exactly and never reaches the number path below, so
    // the string "2" gives nullopt.
    if (const auto* s = v.as<std::string>()) {
        if (*s == "none") return 0;
        if (*s == "loop") return 1;
        if (*s == "pingpong" || *s == "pingPong" || *s == "ping-pong") return 2;
        return std::nullopt;
    }
    int n = 0;
    try {
        n = v.toInt();
    } catch (const ContentError&) {
        return std::nullopt;
    }
    if (n < 0 || n > 2) return std::nullopt;
    return n;
}

} // namespace

Tween request(GameObject& target, Request what, const Args& args) {
    Vec3 end;
    uint8_t axes = 0;
    bool local = false;
    float time = 1, delay = 0;
    // Stays empty when no ease is named or its value fails to convert; the tween then keeps the
    // ease it was made with.
    std::optional<int> ease;
    int loopType = 0;
    for (const auto& a : args) {
        try {
            if (a.name == "x" || a.name == "y" || a.name == "z") {
                const float v = static_cast<float>(a.value.toDouble());
                const int axis = a.name[0] - 'x';
                (axis == 0 ? end.x : axis == 1 ? end.y : end.z) = v;
                // 'z' - 'x' is 2, so "z" sets bit value 4. If an axis is named twice, the later
                // value wins.
                axes |= static_cast<uint8_t>(1 << axis);
            } else if (a.name == "islocal") {
                local = a.value.toBool();
            } else if (a.name == "time") {
                time = static_cast<float>(a.value.toDouble());
            } else if (a.name == "delay") {
                delay = static_cast<float>(a.value.toDouble());
            } else if (a.name == "easetype") {
                ease = a.value.toInt();
            } else if (a.name == "looptype") {
                auto lt = loopTypeOf(a.value);
                if (!lt) {
                    bad(target, what,
                        "looptype " + a.value.describe() + " is not none, loop or pingpong");
                    // Skips the assignment, so a loop type read earlier, or none, stays in force.
                    continue;
                }
                loopType = *lt;
            } else {
                bad(target, what, "unknown argument \"" + a.name + "\"");
            }
        } catch (const ContentError& e) {
            bad(target, what, "argument \"" + a.name + "\": " + e.what());
        }
    }
    Property property = Property::LocalEuler;
    if (what == Request::MoveTo || what == Request::MoveFrom)
        property = local ? Property::LocalPosition : Property::Position;
    else if (what == Request::ScaleTo || what == Request::ScaleFrom)
        property = Property::LocalScale;
    // With a time or end that is not finite, to reports it and returns an empty handle, on which
    // the calls below do nothing.
    Tween t = to(target, property, end, axes, time);
    if (ease) t.ease(*ease);
    t.delay(delay);
    if (loopType == 1) t.loops(-1, Loop::Restart);
    if (loopType == 2) t.loops(-1, Loop::Yoyo);
    // from only sets a flag that is read when the tween is first advanced or completed, so it can
    // come last.
    if (what == Request::MoveFrom || what == Request::ScaleFrom || what == Request::RotateFrom)
        t.from();
    return t;
}

} // namespace engine::tween
