// scene, load, step, wait, quit: the commands that move the clock or the scene.
#include <cmath>

#include "app/driver/commands.h"
#include "engine/core/content_error.h"
#include "engine/core/engine.h"
#include "engine/core/scenes.h"

namespace driver {

namespace {

constexpr double kMaxSeconds = 3600;        // one command steps at most an hour of game time
constexpr long long kMaxFrames = 3600 * 60; // the same in frames
constexpr double kFramesPerSecond = 60;

// Rounds to the microsecond, which keeps floating-point noise out of answers: 1.23456789 becomes
// 1.234568.
double roundedTime(double t) { return std::round(t * 1e6) / 1e6; }

// Reports unscaled time, the same clock that stepUntil() measures windowed waits by.
json clock(engine::Engine& e) {
    return {{"time", roundedTime(e.time().unscaledTime)}, {"frame", e.time().frame}};
}

json sceneAnswer(engine::Engine& e) {
    return {{"scene", e.scenes().activeName()}, {"index", e.scenes().activeIndex()}};
}

} // namespace

// Runs frames until done() holds or the given game time is used up, and returns whether it held.
// done() is asked before the quit check, so a condition met in the frame that requested the quit
// still counts; otherwise a quit fails the command.
bool stepUntil(Driver::State& s, double seconds, const std::function<bool()>& done) {
    auto& e = s.engine;
    if (s.host.headless()) {
        // Headless time is turned into a fixed number of frames, so equal requests run equally
        // many: 0.5 s is 30 frames.
        const long long frames = std::llround(seconds * kFramesPerSecond);
        for (long long i = 0; i < frames; ++i) {
            if (done()) return true;
            if (e.quitRequested()) fail("the game quit");
            s.frame();
        }
        // The loop asks before each frame, so the result of the last one is still unchecked. With
        // 0 seconds this is the sole check and no frame runs.
        return done();
    }
    // Windowed frames vary in length, so the limit is measured on the game's clock instead of by
    // counting frames. The last frame may overshoot it.
    const double start = e.time().unscaledTime;
    while (!done()) {
        if (e.time().unscaledTime - start >= seconds) return false;
        if (e.quitRequested()) fail("the game quit");
        s.frame();
    }
    return true;
}

void addTimeCommands(CommandTable& t) {
    t["scene"] = [](Driver::State& s, const Args& a) {
        a.allow({});
        return sceneAnswer(s.engine);
    };

    t["load"] = [](Driver::State& s, const Args& a) {
        a.allow({"scene", "index"});
        auto& scenes = s.engine.scenes();
        // Both counters are read before the request, so the wait below can tell this load's
        // outcome from earlier ones.
        const long long before = s.sceneLoads;
        const int failedBefore = scenes.failedSwitches();
        if (a.has("scene") && a.has("index")) fail("load takes \"scene\" or \"index\", not both");
        try {
            if (a.has("scene")) {
                scenes.load(a.string("scene"));
            } else if (a.has("index")) {
                scenes.load(static_cast<int>(a.integer("index", 0, 1 << 20)));
            } else {
                fail("load needs \"scene\" or \"index\"");
            }
        } catch (const engine::ContentError& e) {
            fail(e.what());
        }
        // The switch happens at the end of a frame; the new scene then runs its first frame.
        // The answer is that scene, even when it moved on by itself since (a loading screen).
        s.watchFrom = before;
        // Clears the frame number left by an earlier load; the wait takes a value of 0 or more as
        // an activation.
        s.firstActivatedAt = -1;
        // A scene whose file cannot be read stops the wait: the running scene stays.
        bool loaded = stepUntil(s, 60, [&] {
            // The frame number must be past the activation frame, not equal to it: a scene
            // activated at frame 100 satisfies this from frame 101.
            return (s.sceneLoads > before && s.firstActivatedAt >= 0 &&
                    s.engine.time().frame > s.firstActivatedAt) ||
                   scenes.failedSwitches() > failedBefore;
        });
        s.watchFrom = -1;
        // A failed switch is reported just when no scene was loaded meanwhile, since the wait can
        // also end on a failure that follows a successful load.
        if (s.sceneLoads == before && scenes.failedSwitches() > failedBefore)
            fail(scenes.lastSwitchFailure());
        if (!loaded) fail("the scene did not become active within 60 s of game time");
        return json{{"scene", s.firstActivated}, {"index", scenes.indexOf(s.firstActivated)}};
    };

    t["step"] = [](Driver::State& s, const Args& a) {
        a.allow({"seconds", "frames"});
        auto& e = s.engine;
        if (a.has("seconds") && a.has("frames"))
            fail("step takes \"seconds\" or \"frames\", not both");
        if (a.has("frames")) {
            const long long n = a.integer("frames", 0, kMaxFrames);
            // Unlike a step in seconds, a quit here ends the stepping early without failing; the
            // returned frame number shows how far it got.
            for (long long i = 0; i < n && !e.quitRequested(); ++i)
                s.frame();
        } else if (a.has("seconds")) {
            const double seconds = a.number("seconds", 0, kMaxSeconds);
            // The condition is never met, so the full time runs and the returned false carries no
            // news.
            stepUntil(s, seconds, [] { return false; });
        } else {
            fail("step needs \"seconds\" or \"frames\"");
        }
        return clock(e);
    };

    t["wait"] = [](Driver::State& s, const Args& a) {
        a.allow({"scene", "path", "active", "timeout"});
        auto& e = s.engine;
        const double timeout = a.optNumber("timeout", 0, kMaxSeconds).value_or(30);
        std::function<bool()> holds;
        std::string what;
        if (a.has("scene") && a.has("path")) fail("wait takes \"scene\" or \"path\", not both");
        if (a.has("scene")) {
            if (a.has("active")) fail("\"active\" goes with \"path\", not with \"scene\"");
            const std::string scene = a.string("scene");
            // The running scene is accepted even when it has no index in the build, since waiting
            // for it can still succeed.
            if (e.scenes().indexOf(scene) < 0 && scene != e.scenes().activeName())
                fail("scene " + quote(scene) + " is not in the build");
            holds = [&s, scene] {
                return s.engine.scenes().activeName() == scene && s.sceneSettled();
            };
            what = "scene " + quote(scene) + " (the running scene is " +
                   quote(e.scenes().activeName()) + ")";
        } else if (a.has("path")) {
            const std::string path = a.string("path");
            const bool active = a.boolean("active");
            std::string missing;
            findAt(e, path, &missing); // a malformed path fails now, not at the time-out
            // The path is looked up again at each check because objects can appear or go while
            // frames run. A missing object counts as not shown, so waiting for "active" false
            // succeeds at once if nothing is there.
            holds = [&s, path, active] {
                std::string why;
                engine::GameObject* o = findAt(s.engine, path, &why);
                const bool shown = o && o->activeInHierarchy();
                return shown == active;
            };
            what = quote(path) + (active ? " to be active" : " to be inactive or gone");
        } else {
            fail("wait needs \"scene\", or \"path\" with \"active\"");
        }
        if (!stepUntil(s, timeout, holds)) {
            // The text built before the wait names the scene that was running then, so it is
            // rebuilt with the one running now.
            if (a.has("scene"))
                what = "scene " + quote(a.string("scene")) + " (the running scene is " +
                       quote(e.scenes().activeName()) + ")";
            fail("timed out after " + number(timeout) + " s of game time waiting for " + what);
        }
        return json{{"time", roundedTime(e.time().unscaledTime)}};
    };

    t["quit"] = [](Driver::State& s, const Args& a) {
        a.allow({});
        // Set before the flush, so the request to quit stands even when writing the preferences
        // fails and the command answers with an error.
        s.quit = true;
        if (!s.engine.prefs().flush())
            fail("the preference store could not be written to " + s.engine.prefs().filePath());
        return json::object();
    };
}

} // namespace driver
