// Animations: named clips that key transforms, pictures and colours of an object and its
// children, and call methods by name at given times. An Animation names a controller file,
// content/animations/<controller>.json (tests register them in memory):
//
//   {"default": "Idle",
//    "clips": {
//      "Idle":  {"length": 1, "loop": true,
//                "tracks": [{"path": "", "property": "scale",
//                            "keys": [[0, [1, 1, 1]], [0.5, [1.1, 0.9, 1]], [1, [1, 1, 1]]]},
//                           {"path": "Blade", "property": "sprite",
//                            "keys": [[0, "tools/open"], [0.25, "tools/shut"]]}],
//                "events": [{"time": 1, "method": "OnSnip", "arg": 2}]},
//      "Pulse": {...}},
//    "parameters": {"Scaling": {"true": "Pulse", "false": "Idle"}}}
//
// Properties: "position" (local), "scale", "rotation" (local Euler degrees; a number is z),
// "color" and "alpha" (of the Sprite or Image there), "sprite" (Sprite or Image picture,
// held until the next key), "active" (held). Vectors and colours blend linearly between keys.
// `path` names a child from the animated object ("" is the object itself).
//
// Clips run on the scaled clock. Enabling the component plays the default clip from its start
// (playOnEnable); a clip without loop holds its last pose and stops. An event calls the method
// on the animated object's components, as a message would; an event whose method no component
// has, a missing clip, parameter or controller is a content error logged once.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "nlohmann/json_fwd.hpp"

namespace engine {

namespace anim {
struct Controller;
} // namespace anim

class Animation final : public Component {
    SALON_COMPONENT(Animation)
public:
    std::string controller;
    bool playOnEnable = true;

    void play();                        // the default clip from its start
    void play(const std::string& clip); // that clip from its start
    void stop();                        // holds the present pose
    bool isPlaying() const { return playing_; }
    const std::string& clip() const { return clip_; } // the clip playing or last played
    float clipTime() const { return time_; }

    void setBool(const std::string& parameter, bool value);
    bool getBool(const std::string& parameter) const;

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    const anim::Controller* load();
    void apply();
    void fireEvents(float from, float to);
    void contentFault(const std::string& key, const std::string& what);
    std::shared_ptr<const anim::Controller> controller_;
    std::string loadedName_;
    std::string clip_;
    float time_ = 0;
    bool playing_ = false;
    bool firstUpdate_ = false; // events at time 0 fire on the first update after play
    int generation_ = 0;       // bumped by play and stop, so event handlers may call them
    std::map<std::string, bool> bools_;
    std::map<std::string, bool> reported_;
};

namespace anim {
// In-memory controller files (tests, fixtures); they win over files of the same name.
void registerController(const std::string& name, const nlohmann::json& file);
void clearRegistered();
} // namespace anim

} // namespace engine
