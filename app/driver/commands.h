// Inside the driver: request arguments, failures, the shared state and the command table.
// Each command is a function from its arguments to the fields of its answer; a Failure
// becomes {"ok": false, "error": ...}.
#pragma once
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/driver/driver.h"
#include "engine/core/math.h"
#include "nlohmann/json.hpp"

namespace engine {
class Engine;
class GameObject;
class Component;
struct Value;
struct FieldType;
} // namespace engine

namespace driver {

using json = nlohmann::json;

// A request the driver cannot carry out; what() is the one sentence of the answer.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
[[noreturn]] void fail(const std::string& sentence);

// The arguments of one request, read with their type checked.
class Args {
public:
    Args(const json& request, std::string command) : j_(request), cmd_(std::move(command)) {}
    const std::string& command() const { return cmd_; }

    // Fails on any argument not in the list ("cmd" and "id" are always allowed).
    void allow(std::initializer_list<const char*> names) const;
    bool has(const char* key) const;
    const json& raw(const char* key) const; // fails when missing

    std::string string(const char* key) const;
    std::optional<std::string> optString(const char* key) const;
    long long integer(const char* key, long long min, long long max) const;
    std::optional<long long> optInteger(const char* key, long long min, long long max) const;
    double number(const char* key, double min, double max) const;
    std::optional<double> optNumber(const char* key, double min, double max) const;
    bool boolean(const char* key) const;
    std::optional<bool> optBool(const char* key) const;
    engine::Vec2 point(const char* key) const; // [x, y]
    static engine::Vec2 point(const json& j, const std::string& what);

private:
    const json& j_;
    std::string cmd_;
};

struct Driver::State {
    engine::Engine& engine;
    Host& host;
    bool quit = false;
    long long sceneLoads = 0;        // scene activations seen since launch
    long long sceneActivatedAt = -1; // the frame counter when the running scene became active
    int sceneListener = 0;
    // `load` notes the first scene activated after it asked, and when.
    long long watchFrom = -1; // sceneLoads when the load was asked; -1: not watching
    std::string firstActivated;
    long long firstActivatedAt = -1;
    double slowestUpdateMicros = 0; // the costliest frame since `stats` last answered
    // The update cost (us) of every frame stepped, by scene, from a scene's third frame on
    // and without the frames that load or wait for the next scene (the load figures count
    // those); read by `frames`.
    std::map<std::string, std::vector<float>> updateMicrosByScene;
    State(engine::Engine& e, Host& h) : engine(e), host(h) {}

    // One frame through the host.
    void frame();
    // Frames until the running scene has run its first frame after a switch, or `limit`.
    bool sceneSettled() const;
};

using Command = std::function<json(Driver::State&, const Args&)>;
using CommandTable = std::map<std::string, Command>;

// Each file registers its commands.
void addTimeCommands(CommandTable& t);     // scene, load, step, wait, quit
void addObjectCommands(CommandTable& t);   // find, children, objects
void addFieldCommands(CommandTable& t);    // get, set, call
void addInputCommands(CommandTable& t);    // click, tap, pointer, drag
void addStoreCommands(CommandTable& t);    // prefs, prefs_set, prefs_delete, log, events, stats
void addPlatformCommands(CommandTable& t); // device, ads, ad, ad_screen, app, screenshot
void addStateCommands(CommandTable& t);    // state

// ---- shared helpers -------------------------------------------------------------------

// Resolves a path ("A/B[1]/C"); fails naming the segment that is wrong or missing.
engine::GameObject& objectAt(engine::Engine& e, const std::string& path);
// As objectAt, but an absent object is null (with the reason in *missing); only a path
// that is malformed fails.
engine::GameObject* findAt(engine::Engine& e, const std::string& path, std::string* missing);
// Steps frames until done() holds or `seconds` of game time went by; true when it held.
bool stepUntil(Driver::State& s, double seconds, const std::function<bool()>& done);
// Every object, roots of the running scene then the kept roots, depth first.
void forEachObject(engine::Engine& e, const std::function<void(engine::GameObject&)>& fn);
// A value as the protocol writes it (floats shortened to what the engine holds).
json toJson(const engine::Value& v);
// The object's point on screen (pixels from the top left): the centre of its rectangle for
// a UI object, else its position through the main camera.
engine::Vec2 screenPointOf(engine::Engine& e, engine::GameObject& o);
// A point of a request in the given space ("world" or "screen") -> screen pixels.
engine::Vec2 toScreen(engine::Engine& e, engine::Vec2 p, const std::string& space);
// Whether a button or event hook of the component calls that method.
bool bindsMethod(const engine::Component& c, const std::string& method);
// Tweens running now; null when this build has no tween system.
json tweenCount(engine::Engine& e);
// A number for an error sentence: 3600, 0.25.
std::string number(double d);
// Quotes a name for an error sentence.
std::string quote(const std::string& s);

} // namespace driver
