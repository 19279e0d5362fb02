/*
 * Turns one request line into one answer line. The line is checked for length and nesting, parsed,
 * and its "cmd" looked up in a table filled once by the add...Commands functions; the command
 * reads its arguments through Args and steps frames through State::frame. A problem with the
 * request travels as a thrown Failure up to Driver::handle, which turns it into an answer, so
 * helpers such as fail and Args::raw have no error return. A scene listener and the frame function
 * share the State counters: the listener notes when a scene became active, and the frame function
 * uses that to decide which frames count as samples.
 */
#include "app/driver/driver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "app/driver/commands.h"
#include "engine/core/content_error.h"
#include "engine/core/engine.h"
#include "engine/core/loader.h"
#include "engine/core/scenes.h"

namespace driver {

namespace {

// Level 64 is still accepted; the 65th open bracket refuses the line.
constexpr int kMaxDepth = 64;

// Built on the first call and constant afterwards. A name registered twice would keep the later
// function, because the add functions assign by key.
const CommandTable& commands() {
    static const CommandTable table = [] {
        CommandTable t;
        addTimeCommands(t);
        addObjectCommands(t);
        addFieldCommands(t);
        addInputCommands(t);
        addStoreCommands(t);
        addPlatformCommands(t);
        addStateCommands(t);
        return t;
    }();
    return table;
}

// Deeply nested arrays would only cost stack when echoed back; refuse them up front.
bool nestsTooDeep(std::string_view line) {
    // Too many closing brackets can push this below zero; that does no harm, since the parser
    // stops at the first unmatched one.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char ch : line) {
        // Brackets inside a string are text and must not count. The escaped flag keeps the quote
        // in "a\"[" from ending the string early.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
            continue;
        }
        if (ch == '"')
            inString = true;
        else if (ch == '[' || ch == '{') {
            if (++depth > kMaxDepth) return true;
        } else if (ch == ']' || ch == '}')
            --depth;
    }
    return false;
}

// "[json.exception.parse_error.101] parse error at ..." -> "parse error at ...".
std::string withoutExceptionTag(const std::string& what) {
    if (!what.empty() && what[0] == '[') {
        auto close = what.find("] ");
        if (close != std::string::npos) return what.substr(close + 2);
    }
    return what;
}

// Indent -1 keeps the answer on one line, as the protocol needs. Invalid UTF-8, which a file name
// or log text may hold, is replaced instead of making dump throw.
std::string dumpLine(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A null id means the request had none or could not be read far enough to find it; the answer then
// carries no "id".
json failure(const std::string& error, const json* id) {
    json a = {{"ok", false}, {"error", error}};
    if (id) a["id"] = *id;
    return a;
}

// Floats travel as doubles inside the engine's values; write the float the engine holds
// (0.3, not 0.30000001192092896).
void shortenFloats(json& j) {
    if (j.is_number_float()) {
        double d = j.get<double>();
        // JSON has no infinity or NaN, so both are answered as null.
        if (!std::isfinite(d)) {
            j = nullptr;
            return;
        }
        float f = static_cast<float>(d);
        // A double that is not exactly a float did not come from one, so it keeps its full
        // precision.
        if (static_cast<double>(f) != d) return;
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, f);
        if (r.ec != std::errc()) return;
        // to_chars writes the shortest text that reads back as the same float. The double
        // 0.30000001192092896 gives the float 0.3f, the text "0.3" and then the double 0.3, which
        // dump prints as 0.3.
        double shortest = 0;
        std::from_chars(buf, r.ptr, shortest);
        j = shortest;
    } else if (j.is_array() || j.is_object()) {
        for (auto& e : j)
            shortenFloats(e);
    }
}

} // namespace

[[noreturn]] void fail(const std::string& sentence) { throw Failure(sentence); }

std::string number(double d) {
    // The 1e15 limit keeps the cast well inside long long. 3600.0 becomes "3600" here, while 0.25
    // goes on to the JSON route.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 1e15)
        return std::to_string(static_cast<long long>(d));
    json j = d;
    shortenFloats(j);
    return j.dump();
}

// JSON escaping keeps quotes and control characters in a name visible: a"b is shown as "a\"b".
std::string quote(const std::string& s) {
    return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
}

json toJson(const engine::Value& v) {
    json j = engine::valueToJson(v);
    shortenFloats(j);
    return j;
}

// ---- arguments ---------------------------------------------------------------------------

void Args::allow(std::initializer_list<const char*> names) const {
    for (auto it = j_.begin(); it != j_.end(); ++it) {
        const std::string& k = it.key();
        if (k == "cmd" || k == "id") continue;
        bool known = false;
        for (const char* n : names)
            if (k == n) known = true;
        if (!known) fail("unknown argument " + quote(k) + " for " + cmd_);
    }
}

bool Args::has(const char* key) const { return j_.contains(key); }

// The reference points into the request, so it is valid only as long as the request that Args
// refers to.
const json& Args::raw(const char* key) const {
    auto it = j_.find(key);
    if (it == j_.end()) fail(cmd_ + " needs " + quote(key));
    return *it;
}

std::string Args::string(const char* key) const {
    const json& v = raw(key);
    if (!v.is_string()) fail(quote(key) + " must be a string");
    return v.get<std::string>();
}

std::optional<std::string> Args::optString(const char* key) const {
    // Only an absent key gives nullopt. A key that is present with the wrong type, null included,
    // still fails in string(); the other opt readers work alike.
    if (!has(key)) return std::nullopt;
    return string(key);
}

// The parser stores 5 as unsigned, -5 as signed and 5.0 as a float, so each form has its own
// branch. 5.0 is accepted as 5, and 5.5 is refused.
long long Args::integer(const char* key, long long min, long long max) const {
    const json& v = raw(key);
    auto range = [&] {
        fail(quote(key) + " must be from " + std::to_string(min) + " to " + std::to_string(max));
    };
    long long n = 0;
    if (v.is_number_unsigned()) {
        // Compared before the cast, because a value above the long long range would turn negative.
        if (v.get<unsigned long long>() > static_cast<unsigned long long>(max)) range();
        n = static_cast<long long>(v.get<unsigned long long>());
    } else if (v.is_number_integer()) {
        n = v.get<long long>();
    } else if (v.is_number_float() && std::isfinite(v.get<double>()) &&
               std::floor(v.get<double>()) == v.get<double>()) {
        double d = v.get<double>();
        // Checked while still a double: converting one that does not fit long long is undefined.
        if (d < static_cast<double>(min) || d > static_cast<double>(max)) range();
        n = static_cast<long long>(d);
    } else {
        fail(quote(key) + " must be a whole number");
    }
    if (n < min || n > max) range();
    return n;
}

std::optional<long long> Args::optInteger(const char* key, long long min, long long max) const {
    if (!has(key)) return std::nullopt;
    return integer(key, min, max);
}

double Args::number(const char* key, double min, double max) const {
    const json& v = raw(key);
    if (!v.is_number()) fail(quote(key) + " must be a number");
    double d = v.get<double>();
    // Written as a negation so that NaN, for which both comparisons are false, is refused as well.
    if (!(d >= min && d <= max))
        fail(quote(key) + " must be from " + driver::number(min) + " to " + driver::number(max));
    return d;
}

std::optional<double> Args::optNumber(const char* key, double min, double max) const {
    if (!has(key)) return std::nullopt;
    return number(key, min, max);
}

bool Args::boolean(const char* key) const {
    const json& v = raw(key);
    if (!v.is_boolean()) fail(quote(key) + " must be true or false");
    return v.get<bool>();
}

std::optional<bool> Args::optBool(const char* key) const {
    if (!has(key)) return std::nullopt;
    return boolean(key);
}

engine::Vec2 Args::point(const char* key) const { return point(raw(key), quote(key)); }

engine::Vec2 Args::point(const json& j, const std::string& what) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
        fail(what + " must be a point [x, y]");
    double x = j[0].get<double>(), y = j[1].get<double>();
    // The coordinates are bounded as doubles, before they are narrowed to float.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9 || std::fabs(y) > 1e9)
        fail(what + " must hold finite coordinates");
    return {static_cast<float>(x), static_cast<float>(y)};
}

// ---- state ---------------------------------------------------------------------------

void Driver::State::frame() {
    // Once the game has asked to quit, stepping does nothing and the frame counter stands still,
    // so a loop that calls this must not wait on the counter alone.
    if (engine.quitRequested()) return;
    // A frame that loads a scene, or waits for one, belongs to the loads, not to the frames.
    const long long loadsBefore = sceneLoads;
    // Read before the host runs, since the switch may complete inside the frame and leave nothing
    // pending afterwards.
    const bool switching = engine.scenes().switchPending();
    host.frame();
    // Updated before the filter below, so loading frames count towards the slowest one.
    slowestUpdateMicros = std::max(slowestUpdateMicros, engine.lastUpdateMicros());
    constexpr size_t kMaxSamples = size_t(1) << 20; // a scene's first 4 hours of frames
    // For a scene activated at frame 100, frames up to 102 are dropped and 103 is the first
    // sample.
    if (switching || sceneLoads != loadsBefore || engine.scenes().switchPending() ||
        engine.time().frame <= sceneActivatedAt + 2)
        return;
    auto& samples = updateMicrosByScene[engine.scenes().activeName()];
    // A full list keeps its early samples and drops new ones, which limits it to 4 MiB of floats
    // per scene.
    if (samples.size() < kMaxSamples)
        samples.push_back(static_cast<float>(engine.lastUpdateMicros()));
}

bool Driver::State::sceneSettled() const {
    // A counter equal to sceneActivatedAt means the scene was activated in this very frame and has
    // not had one of its own yet.
    return !engine.scenes().switchPending() && engine.time().frame > sceneActivatedAt;
}

// ---- the driver -----------------------------------------------------------------------

Driver::Driver(engine::Engine& engine, Host& host) : state_(std::make_unique<State>(engine, host)) {
    // The listener outlives nothing it points at: it checks that the driver is still there.
    auto alive = std::make_shared<State*>(state_.get());
    aliveToken_ = alive;
    // The lambda holds its own share of the token, so the pointer it reads stays valid memory
    // after the driver is gone.
    engine.scenes().onActiveSceneChanged([alive](const std::string&, const std::string& scene) {
        State* s = *alive;
        if (!s) return;
        ++s->sceneLoads;
        s->sceneActivatedAt = s->engine.time().frame;
        // Relies on the increment above. A load asked at sceneLoads 4 matches when the count
        // reaches 5; a further switch to 6 leaves the noted scene alone.
        if (s->watchFrom >= 0 && s->sceneLoads == s->watchFrom + 1) {
            s->firstActivated = scene;
            s->firstActivatedAt = s->sceneActivatedAt;
        }
    });
}

Driver::~Driver() {
    // Runs before the members are destroyed, so the listener sees null before State goes away.
    if (aliveToken_) *aliveToken_ = nullptr;
}

bool Driver::quitRequested() const { return state_->quit || state_->engine.quitRequested(); }

std::string Driver::tooLongAnswer() {
    return dumpLine(failure("the line is longer than " + std::to_string(kMaxLineBytes) +
                                " bytes and was skipped",
                            nullptr));
}

std::string Driver::handle(std::string_view line) {
    if (line.size() > kMaxLineBytes) return tooLongAnswer();
    // Input with CRLF line ends leaves a carriage return behind.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (nestsTooDeep(line))
        return dumpLine(failure(
            "the line nests deeper than " + std::to_string(kMaxDepth) + " levels", nullptr));
    json request;
    try {
        request = json::parse(line);
    } catch (const std::exception& e) {
        return dumpLine(
            failure("the line is not JSON (" + withoutExceptionTag(e.what()) + ")", nullptr));
    }
    if (!request.is_object()) return dumpLine(failure("a request must be a JSON object", nullptr));
    const json* id = nullptr;
    // Points into request, which must stay unchanged until the answer is built.
    if (auto it = request.find("id"); it != request.end()) id = &*it;

    json answer;
    try {
        auto c = request.find("cmd");
        if (c == request.end()) fail("the request has no \"cmd\"");
        if (!c->is_string()) fail("\"cmd\" must be a string");
        const std::string name = c->get<std::string>();
        auto cmd = commands().find(name);
        if (cmd == commands().end()) fail("unknown command " + quote(name));
        Args args(request, name);
        json fields = cmd->second(*state_, args);
        answer = json::object();
        answer["ok"] = true;
        if (fields.is_object())
            for (auto& [k, v] : fields.items())
                answer[k] = v;
        // Written after the command's fields, so the caller's id wins over a field of the same
        // name.
        if (id) answer["id"] = *id;
    } catch (const Failure& f) {
        // Failure derives from std::runtime_error, so it has to be caught ahead of std::exception
        // or its sentence would be labelled an internal error. The whole answer is replaced,
        // leaving no fields of a half-built one.
        answer = failure(f.what(), id);
    } catch (const engine::ContentError& e) {
        answer = failure(std::string("content error: ") + e.what(), id);
    } catch (const std::exception& e) {
        answer = failure(std::string("internal error: ") + e.what(), id);
    }
    return dumpLine(answer);
}

} // namespace driver
