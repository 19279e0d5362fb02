/*
 * Plays keyframe clips read from JSON controllers on a component's object and its children.
 * Controllers are parsed and checked once, shared through a cache, and fetched by load(). Starting
 * a clip shows its first pose at once; each update then moves the time on, sends the events passed
 * since the last one, and writes the sampled tracks into transforms, pictures and active flags.
 * Event handlers may start or stop clips in the middle of an update, so a generation counter tells
 * the running code when its clip is no longer current. Content errors are reported once for each
 * cause and component.
 */
#include "engine/draw/animation.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/log.h"
#include "engine/draw/sprite.h"
#include "engine/ui/ui.h"
#include "nlohmann/json.hpp"

namespace engine {

using nlohmann::json;

namespace {
// Frame times are sums of float steps: 30 steps of 1/60 may fall just short of 0.5.
constexpr float kTimeSlack = 1e-4f;
} // namespace

namespace anim {

enum class Property { Position, Scale, Rotation, Color, Alpha, Sprite, Active };

// One keyframe for any kind of track. Just the field that fits the track's property is filled; the
// others keep their defaults.
struct Key {
    float time = 0;
    Vec3 vec;
    Color color;
    float number = 0;
    std::string text;
    bool flag = false;
};

// Targets one property of the object at path, where an empty path means the animated object
// itself. Tracks without keys are dropped in parsing, as sampling needs at least one.
struct Track {
    std::string path;
    Property property = Property::Position;
    std::vector<Key> keys; // by time
};

struct EventKey {
    float time = 0;
    std::string method;
    Value arg;
};

// Times are in seconds from the clip's start. A length of 0 ends the clip on its first update,
// even when loop is set.
struct Clip {
    float length = 0;
    bool loop = false;
    std::vector<Track> tracks;
    std::vector<EventKey> events; // by time
};

struct Controller {
    std::string defaultClip;
    std::map<std::string, Clip> clips;
    // The clips to play when a bool parameter is set; an empty name leaves the current clip as it
    // is.
    struct Switch {
        std::string whenTrue, whenFalse;
    };
    std::map<std::string, Switch> parameters;
};

namespace {

std::map<std::string, json>& registered() {
    static std::map<std::string, json> r;
    return r;
}
// Parsed controllers by source (registered name or file path); null: unreadable.
std::map<std::string, std::shared_ptr<const Controller>>& cache() {
    // Null results are kept as well, so a missing file is not opened again on each update.
    static std::map<std::string, std::shared_ptr<const Controller>> c;
    return c;
}

float number(const json& j, const std::string& where) {
    if (!j.is_number()) throw ContentError(where + ": expected a number");
    return j.get<float>();
}

Vec3 vec3(const json& j, const std::string& where, float z) {
    if (j.is_number()) return {0, 0, j.get<float>()}; // a lone number: an angle about z
    if (!j.is_array() || j.size() < 2 || j.size() > 3 || !j[0].is_number() || !j[1].is_number() ||
        (j.size() == 3 && !j[2].is_number()))
        throw ContentError(where + ": expected [x, y] or [x, y, z]");
    return {j[0].get<float>(), j[1].get<float>(), j.size() == 3 ? j[2].get<float>() : z};
}

Color color(const json& j, const std::string& where) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        throw ContentError(where + ": expected [r, g, b] or [r, g, b, a]");
    for (auto& c : j)
        if (!c.is_number()) throw ContentError(where + ": expected numbers");
    // Without a fourth number the colour is opaque.
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
            j.size() == 4 ? j[3].get<float>() : 1.0f};
}

Value argValue(const json& j) {
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) return j.get<int>();
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) return j.get<std::string>();
    return {};
}

Property property(const std::string& name, const std::string& where) {
    static const std::map<std::string, Property> names = {
        {"position", Property::Position}, {"scale", Property::Scale},
        {"rotation", Property::Rotation}, {"color", Property::Color},
        {"alpha", Property::Alpha},       {"sprite", Property::Sprite},
        {"active", Property::Active}};
    auto it = names.find(name);
    if (it == names.end()) throw ContentError(where + ": unknown property \"" + name + "\"");
    return it->second;
}

// Builds a clip, throwing a ContentError whose text leads to the faulty entry, such as
// "walk.tracks[0].keys[2]" after the file and clips prefix. One bad entry rejects the whole
// controller, since find() catches the error around the complete parse.
Clip parseClip(const json& j, const std::string& where) {
    if (!j.is_object()) throw ContentError(where + ": expected an object");
    Clip clip;
    if (j.contains("length")) clip.length = std::max(0.0f, number(j["length"], where + ".length"));
    // Anything but a literal true means no looping.
    if (j.contains("loop")) clip.loop = j["loop"].is_boolean() && j["loop"].get<bool>();
    if (j.contains("tracks")) {
        const json& tracks = j["tracks"];
        if (!tracks.is_array()) throw ContentError(where + ".tracks: expected a list");
        for (size_t i = 0; i < tracks.size(); ++i) {
            const std::string tw = where + ".tracks[" + std::to_string(i) + "]";
            const json& t = tracks[i];
            if (!t.is_object() || !t.contains("property") || !t["property"].is_string() ||
                !t.contains("keys") || !t["keys"].is_array())
                throw ContentError(tw + ": a track needs \"property\" and \"keys\"");
            Track track;
            track.path = t.value("path", std::string());
            track.property = property(t["property"].get<std::string>(), tw);
            for (size_t k = 0; k < t["keys"].size(); ++k) {
                const std::string kw = tw + ".keys[" + std::to_string(k) + "]";
                const json& kj = t["keys"][k];
                if (!kj.is_array() || kj.size() != 2)
                    throw ContentError(kw + ": expected [time, value]");
                Key key;
                key.time = number(kj[0], kw);
                const json& v = kj[1];
                switch (track.property) {
                case Property::Position:
                case Property::Scale:
                case Property::Rotation:
                    // The last argument is the z used for [x, y]: a scale of [2, 2] becomes (2, 2,
                    // 1), while positions and rotations get z 0.
                    key.vec = vec3(v, kw, track.property == Property::Scale ? 1.0f : 0.0f);
                    break;
                case Property::Color:
                    key.color = color(v, kw);
                    break;
                case Property::Alpha:
                    key.number = number(v, kw);
                    break;
                case Property::Sprite:
                    if (!v.is_string() && !v.is_null())
                        throw ContentError(kw + ": expected a sprite name");
                    // Null stands for no picture and is kept as an empty name.
                    key.text = v.is_string() ? v.get<std::string>() : "";
                    break;
                case Property::Active:
                    if (!v.is_boolean()) throw ContentError(kw + ": expected true or false");
                    key.flag = v.get<bool>();
                    break;
                }
                track.keys.push_back(std::move(key));
            }
            // Sampling searches by time, so keys may be written in any order. The sort is stable,
            // so two keys at the same time keep their file order and make a hard jump: with A then
            // B at 0.5, values run towards A before 0.5 and start from B at 0.5.
            std::stable_sort(track.keys.begin(), track.keys.end(),
                             [](const Key& a, const Key& b) { return a.time < b.time; });
            // blend() and held() read the first key without asking, so an empty track must not get
            // through.
            if (!track.keys.empty()) clip.tracks.push_back(std::move(track));
        }
    }
    if (j.contains("events")) {
        const json& events = j["events"];
        if (!events.is_array()) throw ContentError(where + ".events: expected a list");
        for (size_t i = 0; i < events.size(); ++i) {
            const std::string ew = where + ".events[" + std::to_string(i) + "]";
            const json& e = events[i];
            if (!e.is_object() || !e.contains("method") || !e["method"].is_string())
                throw ContentError(ew + ": an event needs \"method\"");
            EventKey ev;
            // An event without a time fires at the clip's start.
            ev.time = e.contains("time") ? number(e["time"], ew + ".time") : 0;
            ev.method = e["method"].get<std::string>();
            if (e.contains("arg")) ev.arg = argValue(e["arg"]);
            clip.events.push_back(std::move(ev));
        }
        // Stable again, so events at the same time fire in file order.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const EventKey& a, const EventKey& b) { return a.time < b.time; });
    }
    return clip;
}

std::shared_ptr<const Controller> parse(const json& j, const std::string& where) {
    if (!j.is_object() || !j.contains("clips") || !j["clips"].is_object())
        throw ContentError(where + ": expected {\"clips\": {...}}");
    auto c = std::make_shared<Controller>();
    for (auto& [name, clip] : j["clips"].items())
        c->clips[name] = parseClip(clip, where + ".clips." + name);
    // Without a named default the first clip in name order is taken, not the first in the file: of
    // "walk" and "idle" it is "idle".
    if (j.contains("default") && j["default"].is_string())
        c->defaultClip = j["default"].get<std::string>();
    else if (!c->clips.empty())
        c->defaultClip = c->clips.begin()->first;
    if (!c->defaultClip.empty() && !c->clips.count(c->defaultClip))
        throw ContentError(where + ": default clip \"" + c->defaultClip + "\" is not a clip");
    if (j.contains("parameters")) {
        if (!j["parameters"].is_object())
            throw ContentError(where + ".parameters: expected an object");
        for (auto& [name, sw] : j["parameters"].items()) {
            Controller::Switch s;
            if (sw.is_object()) {
                s.whenTrue = sw.value("true", std::string());
                s.whenFalse = sw.value("false", std::string());
            }
            // Checked here so that setBool() can play a switch's clip without meeting an unknown
            // name.
            for (const auto* clip : {&s.whenTrue, &s.whenFalse})
                if (!clip->empty() && !c->clips.count(*clip))
                    throw ContentError(where + ".parameters." + name + ": \"" + *clip +
                                       "\" is not a clip");
            c->parameters[name] = s;
        }
    }
    return c;
}

// The controller by name: registered, else content/animations/<name>.json. Null when it
// cannot be had; a malformed one is logged once, when first read.
std::shared_ptr<const Controller> find(const std::string& name) {
    auto reg = registered().find(name);
    // Registered controllers have cache keys of their own, so one registered after a file of the
    // same name was read still wins.
    const std::string key = reg != registered().end() ? "registered:" + name : name;
    auto it = cache().find(key);
    if (it != cache().end()) return it->second;
    std::shared_ptr<const Controller> c;
    try {
        if (reg != registered().end()) {
            c = parse(reg->second, "animation " + name);
        } else if (auto* e = Engine::currentOrNull(); e && !e->config().contentDir.empty()) {
            const std::string path = e->config().contentDir + "/animations/" + name + ".json";
            std::ifstream in(path);
            // A file that cannot be opened logs nothing here; the result is null and the
            // component's load() reports it.
            if (in) {
                // The parser's own message does not say which file it was reading.
                const json file = json::parse(in, nullptr, false);
                if (file.is_discarded() || !file.is_object())
                    throw std::runtime_error(path + ": not one JSON object (damaged?)");
                c = parse(file, "animations/" + name + ".json");
            }
        }
    } catch (const std::exception& ex) {
        log::warn(std::string("content error: ") + ex.what());
        c = nullptr;
    }
    // Failures are stored too, which is why a malformed file is logged once and not at each
    // lookup.
    cache()[key] = c;
    return c;
}

// Samples a track between its two neighbouring keys, for whichever Key field is passed. Times
// outside the keys hold the first or last value. With keys 0 at 0 s and 10 at 2 s, time 0.5 gives
// f = 0.25 and the value 2.5.
template <class T> T blend(const std::vector<Key>& keys, float t, T Key::*member) {
    if (t <= keys.front().time) return keys.front().*member;
    if (t >= keys.back().time) return keys.back().*member;
    // The checks above leave t inside the keys, so there is a later key to find and one before it.
    auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const Key& k) { return v < k.time; });
    auto lo = hi - 1;
    const float span = hi->time - lo->time;
    const float f = span > 0 ? (t - lo->time) / span : 1;
    const T a = (*lo).*member, b = (*hi).*member;
    if constexpr (std::is_same_v<T, Color>)
        return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f,
                a.a + (b.a - a.a) * f};
    else
        return a + (b - a) * f;
}

// Steps instead of blending, for names and flags: the last key at or before t counts, and before
// the first key the first one does. With A at 0 and B at 0.5, time 0.49 gives A and 0.5 gives B.
const Key& held(const std::vector<Key>& keys, float t) {
    auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const Key& k) { return v < k.time; });
    return hi == keys.begin() ? keys.front() : *(hi - 1);
}

} // namespace

void registerController(const std::string& name, const json& file) {
    registered()[name] = file;
    // Drops the parsed form, so the next lookup reads the new file. Components that already loaded
    // the old one keep it through their shared pointer.
    cache().erase("registered:" + name);
}

void clearRegistered() {
    registered().clear();
    cache().clear();
}

} // namespace anim

// The key names the cause, so a fault met on each update is reported just once by this component.
void Animation::contentFault(const std::string& key, const std::string& what) {
    if (reported_[key]) return;
    reported_[key] = true;
    engine().reportContentError(this, "", what);
}

const anim::Controller* Animation::load() {
    if (controller.empty()) return nullptr;
    // Looks the controller up again when the name field has changed, or when the last lookup gave
    // nothing, so one registered later is still picked up.
    if (!controller_ || loadedName_ != controller) {
        controller_ = anim::find(controller);
        loadedName_ = controller;
        if (!controller_)
            contentFault("controller:" + controller,
                         "no animation controller \"" + controller + "\"");
    }
    return controller_.get();
}

void Animation::play() {
    const auto* c = load();
    if (!c || c->defaultClip.empty()) return;
    play(c->defaultClip);
}

// Starts the clip from 0, even if it is already playing. An unknown name is reported and leaves
// the current clip running.
void Animation::play(const std::string& name) {
    const auto* c = load();
    if (!c) return;
    if (!c->clips.count(name)) {
        contentFault("clip:" + name, "no clip \"" + name + "\" in animation " + controller);
        return;
    }
    clip_ = name;
    time_ = 0;
    playing_ = true;
    // Leaves events at time 0 to the next update, which does not add its frame time either.
    firstUpdate_ = true;
    ++generation_;
    // Shows the first pose now, without waiting for an update.
    apply();
}

// The objects keep the pose they have; neither the time nor any animated value is put back.
void Animation::stop() {
    playing_ = false;
    ++generation_;
}

void Animation::setBool(const std::string& parameter, bool value) {
    // Stored before anything can fail, so getBool() answers even without a controller.
    bools_[parameter] = value;
    const auto* c = load();
    if (!c) return;
    auto it = c->parameters.find(parameter);
    if (it == c->parameters.end()) {
        contentFault("parameter:" + parameter,
                     "no parameter \"" + parameter + "\" in animation " + controller);
        return;
    }
    const std::string& target = value ? it->second.whenTrue : it->second.whenFalse;
    // Setting the same value on each frame does not restart its clip while that plays. A clip that
    // has ended or was stopped does start again.
    if (!target.empty() && (target != clip_ || !playing_)) play(target);
}

// A parameter that was never set reads as false.
bool Animation::getBool(const std::string& parameter) const {
    auto it = bools_.find(parameter);
    return it != bools_.end() && it->second;
}

void Animation::onEnable() {
    if (playOnEnable) play();
}

// The clip does not go on by itself when the object is shown again: playOnEnable starts the
// default clip from 0, and without it nothing plays until asked.
void Animation::onDisable() { playing_ = false; }

// Sends the events after from, up to and including to, in time order. A from of -1 takes in those
// at time 0.
void Animation::fireEvents(float from, float to) {
    const auto* c = load();
    if (!c) return;
    auto it = c->clips.find(clip_);
    if (it == c->clips.end()) return;
    const int generation = generation_;
    for (const auto& ev : it->second.events) {
        // Both ends are shifted by the same slack, so an event fires neither late nor twice. One
        // at 0.5 fires when to is 0.49995; the next update starts from 0.49995 and skips it, as
        // 0.5 lies within 0.0001 of that.
        if (ev.time <= from + kTimeSlack || ev.time > to + kTimeSlack) continue;
        if (!gameObject().sendMessage(ev.method, ev.arg))
            contentFault("event:" + clip_ + ":" + ev.method,
                         "animation event " + ev.method + " of clip " + clip_ +
                             ": no component here has that method");
        // A handler may stop, restart or hide this animation: the rest is not ours to run.
        if (generation != generation_ || !playing_) return;
    }
}

void Animation::update() {
    if (!playing_) return;
    const auto* c = load();
    if (!c) return;
    auto it = c->clips.find(clip_);
    if (it == c->clips.end()) return;
    const anim::Clip& clip = it->second;
    // play() and stop() both raise the counter, so a changed value after an event means that time_
    // and clip_ may belong to another clip.
    const int generation = generation_;

    float from = time_;
    if (firstUpdate_) {
        firstUpdate_ = false;
        from = -1; // events at 0 fire once the clip runs
    } else {
        time_ += engine().time().deltaTime;
    }
    // Example with length 1: from 0.9 a step of 0.3 reaches 1.2. Events after 0.9 up to 1 fire,
    // the time becomes 0.2, and then the events from 0 to 0.2 fire.
    if (clip.loop && clip.length > 0) {
        // Whole loops in one frame are rare (a long frame); run their events once each.
        while (time_ >= clip.length - kTimeSlack && generation == generation_) {
            fireEvents(from, clip.length);
            time_ -= clip.length;
            from = -1;
        }
        if (generation == generation_) fireEvents(from, time_);
    } else {
        const bool ends = time_ >= clip.length - kTimeSlack;
        // Set to the exact length, so that the final pose is sampled there and not past it or just
        // short of it.
        if (ends) time_ = clip.length;
        // Must come before playing_ is cleared, because fireEvents() gives up after its first
        // event once nothing is playing.
        fireEvents(from, time_);
        // A handler that started a clip at the end keeps it: the new generation prevents this
        // stop.
        if (ends && generation == generation_) playing_ = false;
    }
    // If a handler called play(), the new clip's pose has already been applied.
    if (generation == generation_) apply();
}

void Animation::apply() {
    const auto* c = load();
    if (!c) return;
    auto it = c->clips.find(clip_);
    if (it == c->clips.end()) return;
    // Tracks are written in file order, so of two tracks on the same property of one object the
    // later one wins.
    for (const auto& track : it->second.tracks) {
        GameObject* target =
            track.path.empty() ? &gameObject() : gameObject().findChild(track.path);
        if (!target) {
            contentFault("path:" + track.path, "animation " + controller + " clip " + clip_ +
                                                   ": no child \"" + track.path + "\"");
            continue;
        }
        Transform& t = target->transform();
        // A Sprite is preferred; an Image is looked for just when the object has no Sprite.
        auto* sprite = target->getComponent<Sprite>();
        auto* image = sprite ? nullptr : target->getComponent<Image>();
        using anim::Property;
        switch (track.property) {
        case Property::Position:
            t.setLocalPosition(anim::blend(track.keys, time_, &anim::Key::vec));
            break;
        case Property::Scale:
            t.setLocalScale(anim::blend(track.keys, time_, &anim::Key::vec));
            break;
        case Property::Rotation:
            // Angles are blended as plain numbers: from 350 to 10 the halfway angle is 180. To
            // carry on through a full turn, the second key has to say 370, which makes it 360.
            t.setLocalEulerAngles(anim::blend(track.keys, time_, &anim::Key::vec));
            break;
        case Property::Color:
        case Property::Alpha:
        case Property::Sprite: {
            Color* color = sprite ? &sprite->color : image ? &image->color : nullptr;
            SpriteAsset* picture = sprite ? &sprite->sprite : image ? &image->sprite : nullptr;
            if (!color) {
                contentFault("picture:" + track.path, "animation " + controller + " clip " + clip_ +
                                                          ": " + target->path() +
                                                          " has no Sprite or Image");
                break;
            }
            // A colour track writes alpha as well, so an alpha track for the same object takes
            // effect only if it stands after it in the file.
            if (track.property == Property::Color)
                *color = anim::blend(track.keys, time_, &anim::Key::color);
            else if (track.property == Property::Alpha)
                color->a = anim::blend(track.keys, time_, &anim::Key::number);
            else
                picture->name = anim::held(track.keys, time_).text;
            break;
        }
        case Property::Active: {
            const bool on = anim::held(track.keys, time_).flag;
            // Called only on a change, not on each update while the flag stays the same.
            if (target->activeSelf() != on) target->setActive(on);
            break;
        }
        }
    }
}

// Makes the component usable by name from content. Setting playing to true starts the default clip
// from the beginning and does not resume the current one; setting clip plays that clip at once.
// The casts pick one of the two play() overloads, which need separate method names here.
SALON_REFLECT(Animation, r) {
    r.field("controller", &Animation::controller);
    r.field("playOnEnable", &Animation::playOnEnable);
    r.property<bool>("playing", &Animation::isPlaying, [](Animation* a, bool on) {
        if (on)
            a->play();
        else
            a->stop();
    });
    r.property<std::string>("clip", &Animation::clip,
                            [](Animation* a, const std::string& name) { a->play(name); });
    r.method("Play", static_cast<void (Animation::*)()>(&Animation::play));
    r.method("PlayClip", static_cast<void (Animation::*)(const std::string&)>(&Animation::play));
    r.method("Stop", &Animation::stop);
}

} // namespace engine
