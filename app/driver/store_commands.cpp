// prefs, prefs_set, prefs_delete, log, events, stats.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/driver/commands.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/events.h"

namespace driver {

namespace {

// Turns whichever type the stored value holds into the matching JSON type, so whole numbers,
// floats and strings stay distinct in the answer.
json stored(const engine::Prefs::Stored& v) {
    json j = std::visit([](const auto& x) { return json(x); }, v);
    // Floats as the store holds them.
    if (j.is_number_float()) j = toJson(engine::Value(j.get<float>()));
    return j;
}

// From /proc/self/status: "VmRSS:     1234 kB". -1 when it cannot be read.
long long statusKB(const char* key) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long long kb = -1;
    const size_t n = std::strlen(key);
    // The colon test after the key rejects longer names that merely start with it. When strncmp
    // matches, the line has at least n characters, so line[n] is at worst its terminator.
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
            // atoll skips the padding and stops at the unit, so "     1234 kB" gives 1234.
            kb = std::atoll(line + n + 1);
            break;
        }
    std::fclose(f);
    return kb;
}

// Without "since" the reading starts from 0. log and events answer with "next", which the caller
// passes back as "since" to go on from there.
size_t cursor(const Args& a) {
    return static_cast<size_t>(a.optInteger("since", 0, LLONG_MAX).value_or(0));
}

} // namespace

void addStoreCommands(CommandTable& t) {
    t["prefs"] = [](Driver::State& s, const Args& a) {
        a.allow({"key"});
        const auto& values = s.engine.prefs().values();
        if (a.has("key")) {
            const std::string key = a.string("key");
            auto it = values.find(key);
            // A missing key is an answer, not a failure, so a caller can probe for it.
            if (it == values.end()) return json{{"exists", false}, {"value", nullptr}};
            return json{{"exists", true}, {"value", stored(it->second)}};
        }
        json all = json::object();
        for (const auto& [k, v] : values)
            all[k] = stored(v);
        return json{{"values", all}};
    };

    // The JSON value picks the stored type: text becomes a string, a whole number an int, another
    // number a float. Booleans, null, arrays and objects are refused.
    t["prefs_set"] = [](Driver::State& s, const Args& a) {
        a.allow({"key", "value"});
        const std::string key = a.string("key");
        const json& v = a.raw("value");
        auto& prefs = s.engine.prefs();
        if (v.is_string()) {
            prefs.setString(key, v.get<std::string>());
        } else if (v.is_number()) {
            const double d = v.get<double>();
            // A number written with a fraction part of zero still counts as whole: 3.0 is stored
            // as the int 3, while 3.5 goes to setFloat.
            const bool integral = v.is_number_integer() || std::floor(d) == d;
            if (integral) {
                // Unsigned values are compared as integers, the rest as doubles, which hold both
                // int limits exactly. This must come before the narrowing below: 2147483648 fails
                // here, and so does 1e300, which floor() also leaves unchanged.
                if (v.is_number_unsigned() ? v.get<unsigned long long>() > INT_MAX
                                           : (d < INT_MIN || d > INT_MAX))
                    fail("\"value\" is a whole number outside the 32-bit range the store keeps");
                prefs.setInt(key, static_cast<int>(v.get<long long>()));
            } else {
                prefs.setFloat(key, static_cast<float>(d));
            }
        } else {
            fail("\"value\" must be a number or a string");
        }
        return json::object();
    };

    t["prefs_delete"] = [](Driver::State& s, const Args& a) {
        a.allow({"key"});
        const std::string key = a.string("key");
        // Has to be asked before the deletion, or the answer would be false each time.
        const bool existed = s.engine.prefs().hasKey(key);
        s.engine.prefs().deleteKey(key);
        return json{{"existed", existed}};
    };

    t["log"] = [](Driver::State&, const Args& a) {
        a.allow({"since"});
        size_t next = 0;
        auto lines = engine::log::since(cursor(a), &next);
        // Starting from an explicit array makes the answer [] rather than null when there are no
        // new lines.
        json out = json::array();
        for (auto& l : lines)
            out.push_back(std::move(l));
        return json{{"lines", out}, {"next", next}};
    };

    t["events"] = [](Driver::State&, const Args& a) {
        a.allow({"since"});
        size_t next = 0;
        auto events = platform::events::since(cursor(a), &next);
        json out = json::array();
        for (auto& e : events)
            out.push_back(std::move(e));
        return json{{"events", out}, {"next", next}};
    };

    t["stats"] = [](Driver::State& s, const Args& a) {
        a.allow({});
        auto& e = s.engine;
        // The last update is compared in as well, so a call with no frame since the previous one
        // still reports a real duration. Reading resets the stored maximum, so two readers of
        // stats would take each other's peaks.
        const double slowest = std::max(s.slowestUpdateMicros, e.lastUpdateMicros());
        s.slowestUpdateMicros = 0;
        return json{
            {"frame", e.time().frame},
            {"drawCalls", s.host.drawCalls()},
            {"presses", {{"mouse", s.host.presses().mouse}, {"touch", s.host.presses().touch}}},
            {"objects", e.objectCount()},
            {"components", e.componentCount()},
            {"tweens", tweenCount(e)},
            {"sequences", e.coroutineCount()},
            {"delayedCalls", e.delayedCallCount()},
            {"updateMicros", std::round(e.lastUpdateMicros() * 10) / 10},
            {"slowestUpdateMicros", std::round(slowest * 10) / 10},
            {"rssKB", statusKB("VmRSS")},
            {"peakRssKB", statusKB("VmHWM")}};
    };

    // Answers with the update times collected per scene, rounded to one decimal: 12.34 becomes
    // 12.3.
    t["frames"] = [](Driver::State& s, const Args& a) {
        a.allow({"reset"});
        json scenes = json::object();
        for (const auto& [scene, micros] : s.updateMicrosByScene) {
            json list = json::array();
            for (float m : micros)
                list.push_back(std::round(static_cast<double>(m) * 10) / 10);
            scenes[scene] = std::move(list);
        }
        // The values are already copied into the answer, so clearing here loses none of them.
        // Without "reset" a later call returns them again.
        if (a.optBool("reset").value_or(false)) s.updateMicrosByScene.clear();
        return json{{"scenes", std::move(scenes)}};
    };
}

} // namespace driver
