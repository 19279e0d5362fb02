// click, tap, pointer, drag: through the input system, as a finger would, so a covered object
// or a button that is not interactable does not react. A press on an object that a finger
// could not reach (hidden, off-screen, under an ad or another object) is refused.
#include <cmath>

#include "app/driver/commands.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "platform/platform.h"

namespace driver {

namespace {

using engine::Vec2;
using engine::input::PointerAction;

engine::input::Input& input(Driver::State& s) { return s.engine.system<engine::input::Input>(); }

std::string pointText(Vec2 p) {
    return "[" + number(std::round(p.x)) + ", " + number(std::round(p.y)) + "]";
}

// What the press landed on: `hit` (an object's path or null) and, when an ad took it, `ad`.
json pressAnswer(Driver::State& s) {
    auto& in = input(s);
    json a = json::object();
    engine::GameObject* hit = in.lastPressTarget();
    a["hit"] = hit ? json(hit->path()) : json(nullptr);
    if (in.lastPressLayer() == &platform::adScreen()) a["ad"] = platform::adScreen().describe();
    return a;
}

// Queues one pointer event; it applies at the input stage of the next frame.
void send(Driver::State& s, PointerAction action, Vec2 screen) { input(s).queue(action, screen); }

bool onScreen(Driver::State& s, Vec2 p) {
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(s.engine.screenWidth()) &&
           p.y < static_cast<float>(s.engine.screenHeight());
}

void refuseOffScreen(Driver::State& s, Vec2 p, const std::string& what) {
    if (!onScreen(s, p))
        fail(what + " is off-screen: " + pointText(p) + " lies outside the " +
             std::to_string(s.engine.screenWidth()) + "x" +
             std::to_string(s.engine.screenHeight()) + " screen");
}

// The screen point of the object at `path`, where a finger pressing it would land. Refused
// when no finger could press it there.
Vec2 pressPointOf(Driver::State& s, const std::string& path) {
    engine::GameObject& target = objectAt(s.engine, path);
    const std::string name = target.path();
    if (!target.activeInHierarchy()) fail(name + " is not shown (inactive in the hierarchy)");
    const Vec2 p = screenPointOf(s.engine, target);
    refuseOffScreen(s, p, name + "'s point");
    auto& ads = platform::adScreen();
    const std::string ad = ads.describeAt(p);
    if (!ad.empty()) {
        std::string box;
        if (ads.fullScreenShowing()) {
            const auto r =
                platform::ads::AdScreen::closeBox(s.engine.screenWidth(), s.engine.screenHeight());
            box = ads.closable()
                      ? " (its close box is at " + pointText(r.centre()) + ")"
                      : " (its close box shows in " +
                            number(std::ceil((ads.closeAfter() - ads.shownFor()) * 10) / 10) +
                            " s)";
        }
        fail(ad + " covers " + name + " at " + pointText(p) + box);
    }
    const auto hit = input(s).hitAt(p);
    if (hit.layer && !hit.object && !hit.layer->describe().empty())
        fail(hit.layer->describe() + " covers " + name + " at " + pointText(p));
    // The object itself, a part of it (a child on top) or what it is part of (a label's
    // button) takes the press; anything else lies on top of it.
    engine::GameObject* on = hit.object;
    if (on && on != &target && !on->isChildOf(target) && !target.isChildOf(*on))
        fail(on->path() + " covers " + name + " at " + pointText(p));
    return p;
}

// Press, a frame, release at the same point, a frame: a finger's tap.
json tapAt(Driver::State& s, Vec2 p) {
    send(s, PointerAction::Down, p);
    s.frame();
    json answer = pressAnswer(s);
    send(s, PointerAction::Up, p);
    s.frame();
    return answer;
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

Vec2 requestPoint(Driver::State& s, const Args& a) {
    const Vec2 raw{static_cast<float>(a.number("x", -1e9, 1e9)),
                   static_cast<float>(a.number("y", -1e9, 1e9))};
    return toScreen(s.engine, raw, a.optString("space").value_or("world"));
}

} // namespace

void addInputCommands(CommandTable& t) {
    t["click"] = [](Driver::State& s, const Args& a) {
        a.allow({"path"});
        return tapAt(s, pressPointOf(s, a.string("path")));
    };

    t["tap"] = [](Driver::State& s, const Args& a) {
        a.allow({"path", "x", "y", "space"});
        if (a.has("path")) {
            if (a.has("x") || a.has("y")) fail("tap takes \"path\" or \"x\" and \"y\", not both");
            if (a.has("space")) fail("\"space\" goes with \"x\" and \"y\", not with \"path\"");
            return tapAt(s, pressPointOf(s, a.string("path")));
        }
        if (!a.has("x") && !a.has("y")) fail("tap needs \"path\", or \"x\" and \"y\"");
        const Vec2 p = requestPoint(s, a);
        refuseOffScreen(s, p, "the point");
        return tapAt(s, p);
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
        const Vec2 p = requestPoint(s, a);
        send(s, kind, p);
        s.frame();
        if (kind == PointerAction::Down) return pressAnswer(s);
        return json::object();
    };

    t["drag"] = [](Driver::State& s, const Args& a) {
        a.allow({"path", "from", "to", "via", "seconds", "release", "space"});
        const std::string space = a.optString("space").value_or("world");
        if (a.has("path") && a.has("from")) fail("drag takes \"path\" or \"from\", not both");
        std::vector<Vec2> points;
        if (a.has("path")) {
            points.push_back(pressPointOf(s, a.string("path")));
        } else if (a.has("from")) {
            points.push_back(toScreen(s.engine, a.point("from"), space));
            refuseOffScreen(s, points.back(), "\"from\"");
        } else {
            fail("drag needs \"path\" or \"from\"");
        }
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
        json answer = pressAnswer(s);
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
        return answer;
    };
}

} // namespace driver
