// click, pointer, drag: through the input system, as a finger would, so a covered object or a
// button that is not interactable does not react.
#include <cmath>

#include "app/driver/commands.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace driver {

namespace {

using engine::Vec2;
using engine::input::PointerAction;

json hitAnswer(Driver::State& s) {
    engine::GameObject* hit = s.engine.system<engine::input::Input>().lastPressTarget();
    return hit ? json(hit->path()) : json(nullptr);
}

// Queues one pointer event; it applies at the input stage of the next frame.
void send(Driver::State& s, PointerAction action, Vec2 screen) {
    s.engine.system<engine::input::Input>().queue(action, screen);
}

Vec2 objectScreenPoint(Driver::State& s, const std::string& path) {
    return screenPointOf(s.engine, objectAt(s.engine, path));
}

// The point at `fraction` of the polyline's length.
Vec2 along(const std::vector<Vec2>& points, float fraction) {
    float total = 0;
    for (size_t i = 1; i < points.size(); ++i)
        total += (points[i] - points[i - 1]).length();
    if (total <= 0) return points.back();
    float left = fraction * total;
    for (size_t i = 1; i < points.size(); ++i) {
        const float len = (points[i] - points[i - 1]).length();
        if (left <= len && len > 0)
            return points[i - 1] + (points[i] - points[i - 1]) * (left / len);
        left -= len;
    }
    return points.back();
}

} // namespace

void addInputCommands(CommandTable& t) {
    t["click"] = [](Driver::State& s, const Args& a) {
        a.allow({"path"});
        const Vec2 p = objectScreenPoint(s, a.string("path"));
        send(s, PointerAction::Down, p);
        s.frame();
        json hit = hitAnswer(s);
        send(s, PointerAction::Up, p);
        s.frame();
        return json{{"hit", hit}};
    };

    t["pointer"] = [](Driver::State& s, const Args& a) {
        a.allow({"action", "x", "y", "space"});
        const std::string action = a.string("action");
        PointerAction kind;
        if (action == "down")
            kind = PointerAction::Down;
        else if (action == "move")
            kind = PointerAction::Move;
        else if (action == "up")
            kind = PointerAction::Up;
        else
            fail("\"action\" must be \"down\", \"move\" or \"up\"");
        const Vec2 raw{static_cast<float>(a.number("x", -1e9, 1e9)),
                       static_cast<float>(a.number("y", -1e9, 1e9))};
        const Vec2 p = toScreen(s.engine, raw, a.optString("space").value_or("world"));
        send(s, kind, p);
        s.frame();
        if (kind == PointerAction::Down) return json{{"hit", hitAnswer(s)}};
        return json::object();
    };

    t["drag"] = [](Driver::State& s, const Args& a) {
        a.allow({"path", "from", "to", "via", "seconds", "release", "space"});
        const std::string space = a.optString("space").value_or("world");
        if (a.has("path") && a.has("from")) fail("drag takes \"path\" or \"from\", not both");
        std::vector<Vec2> points;
        if (a.has("path"))
            points.push_back(objectScreenPoint(s, a.string("path")));
        else if (a.has("from"))
            points.push_back(toScreen(s.engine, a.point("from"), space));
        else
            fail("drag needs \"path\" or \"from\"");
        if (a.has("via")) {
            const json& via = a.raw("via");
            if (!via.is_array()) fail("\"via\" must be a list of points [[x, y], ...]");
            if (via.size() > 10000) fail("\"via\" holds more than 10000 points");
            for (size_t i = 0; i < via.size(); ++i)
                points.push_back(toScreen(
                    s.engine, Args::point(via[i], "\"via\"[" + std::to_string(i) + "]"), space));
        }
        points.push_back(toScreen(s.engine, a.point("to"), space));
        const double seconds = a.optNumber("seconds", 0, 3600).value_or(0.5);
        const bool release = a.optBool("release").value_or(true);

        send(s, PointerAction::Down, points.front());
        s.frame();
        json hit = hitAnswer(s);
        const long long frames = std::max<long long>(1, std::llround(seconds * 60));
        for (long long i = 1; i <= frames; ++i) {
            send(s, PointerAction::Move,
                 along(points, static_cast<float>(static_cast<double>(i) / frames)));
            s.frame();
        }
        if (release) {
            send(s, PointerAction::Up, points.back());
            s.frame();
        }
        return json{{"hit", hit}};
    };
}

} // namespace driver
