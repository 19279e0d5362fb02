// find, children, objects, and the paths every command names objects by.
#include <cmath>

#include "app/driver/commands.h"
#include "engine/core/content_error.h"
#include "engine/core/engine.h"
#include "engine/core/path.h"
#include "engine/core/reflect.h"

namespace driver {

namespace {

using engine::path::Segment;

// "Name" or "Name[k]", as the engine writes paths; anything else after a name fails.
std::vector<Segment> parsePath(const std::string& path) {
    // Splits a path into segments with at least a name in each. A malformed path ends the command
    // through fail() with the parser's reason, so callers get usable segments.
    if (path.empty()) fail("the path is empty");
    std::vector<Segment> out;
    std::string why;
    if (!engine::path::parse(path, out, &why)) fail(why);
    for (const Segment& s : out)
        if (s.name.empty()) fail("path " + quote(path) + " has an empty name");
    return out;
}

// Leaves out the index when it is 0, so the first object of a name reads "Row" and the next one
// "Row[1]".
std::string segmentText(const Segment& s) { return engine::path::text(s, s.index != 0); }

json vec(engine::Vec3 v) { return toJson(engine::Value(v)); }

// Visits a parent before its children and finishes one child's subtree before the next, which
// gives callers hierarchy order.
void walk(engine::GameObject& o, const std::function<void(engine::GameObject&)>& fn) {
    fn(o);
    for (auto& c : o.children())
        walk(*c, fn);
}

} // namespace

// Descends one level per segment, starting from the engine's roots. A well-formed path that
// matches nothing gives nullptr, with the reason in missing if the caller passed one; a malformed
// path fails instead. That difference lets a caller poll for an object that does not exist yet.
engine::GameObject* findAt(engine::Engine& e, const std::string& path, std::string* missing) {
    const auto segments = parsePath(path);
    std::vector<engine::GameObject*> level = e.roots();
    engine::GameObject* cur = nullptr;
    std::string where;
    for (const auto& seg : segments) {
        engine::GameObject* next = nullptr;
        int seen = 0;
        // seen goes up just on a name match, so the index counts among objects of the same name,
        // from 0. With two objects named Row, "Row[1]" takes the second; "Row[2]" takes none and
        // leaves seen at 2 for the message.
        for (auto* o : level)
            if (o->name() == seg.name && seen++ == seg.index) next = o;
        if (!next) {
            if (missing) {
                std::string place = cur ? "under " + quote(where)
                                        : "at the top of the running scene or the kept objects";
                // Matches were seen but the index was too high, so the message gives their number;
                // otherwise the name itself is absent at this level.
                if (seen > 0)
                    *missing = "no object " + quote(segmentText(seg)) + " " + place + " (" +
                               std::to_string(seen) + " named " + quote(seg.name) + ")";
                else
                    *missing = "no object " + quote(seg.name) + " " + place;
            }
            return nullptr;
        }
        cur = next;
        where = where.empty() ? segmentText(seg) : where + "/" + segmentText(seg);
        // The next segment is looked up among the direct children of the object just found, not
        // deeper.
        level.clear();
        for (auto& c : cur->children())
            level.push_back(c.get());
    }
    return cur;
}

// For commands that cannot go on without the object: fail() does not return, so the dereference
// below has a valid pointer.
engine::GameObject& objectAt(engine::Engine& e, const std::string& path) {
    std::string missing;
    engine::GameObject* o = findAt(e, path, &missing);
    if (!o) fail(missing);
    return *o;
}

void forEachObject(engine::Engine& e, const std::function<void(engine::GameObject&)>& fn) {
    for (auto* r : e.roots())
        walk(*r, fn);
}

void addObjectCommands(CommandTable& t) {
    t["find"] = [](Driver::State& s, const Args& a) {
        a.allow({"path", "name"});
        auto& e = s.engine;
        engine::GameObject* o = nullptr;
        if (a.has("path") && a.has("name")) fail("find takes \"path\" or \"name\", not both");
        if (a.has("path")) {
            o = &objectAt(e, a.string("path"));
        } else if (a.has("name")) {
            const std::string name = a.string("name");
            o = e.findByName(name, true);
            if (!o) fail("no object named " + quote(name));
        } else {
            fail("find needs \"path\" or \"name\"");
        }
        const auto& tr = o->transform();
        // One entry per component, so a type attached twice is listed twice.
        json components = json::array();
        for (auto& c : o->components())
            components.push_back(c->type().name);
        // The point is widened to a Vec3 to use the same conversion as the other vectors; erasing
        // element 2 then leaves x and y.
        json screen = toJson(engine::Value(engine::Vec3(screenPointOf(e, *o))));
        screen.erase(2);
        return json{{"path", o->path()},
                    {"name", o->name()},
                    {"tag", o->tag()},
                    {"active", o->activeSelf()},
                    {"activeInHierarchy", o->activeInHierarchy()},
                    {"position", vec(tr.position())},
                    {"localPosition", vec(tr.localPosition())},
                    {"localScale", vec(tr.localScale())},
                    {"rotation", vec(tr.eulerAngles())},
                    {"screen", screen},
                    {"components", components}};
    };

    // Lists direct children in the order findAt() searches them, so the second entry with a given
    // name is reached as "Name[1]".
    t["children"] = [](Driver::State& s, const Args& a) {
        a.allow({"path"});
        auto& o = objectAt(s.engine, a.string("path"));
        json list = json::array();
        for (auto& c : o.children())
            list.push_back({{"name", c->name()}, {"active", c->activeSelf()}});
        return json{{"children", list}};
    };

    t["objects"] = [](Driver::State& s, const Args& a) {
        a.allow({"component", "binding", "tag", "activeOnly"});
        const bool activeOnly = a.optBool("activeOnly").value_or(false);
        // Counts the filters given, so that none and several are both refused by one test.
        const int given = int(a.has("component")) + int(a.has("binding")) + int(a.has("tag"));
        if (given != 1) fail("objects needs exactly one of \"component\", \"binding\" or \"tag\"");
        std::function<bool(engine::GameObject&)> match;
        if (a.has("component")) {
            const std::string name = a.string("component");
            // The type is looked up once, before the walk, so an unknown name fails instead of
            // looking like an empty result.
            const engine::TypeInfo* type = engine::types::find(name);
            if (!type) fail("unknown component type " + quote(name));
            match = [type](engine::GameObject& o) { return o.getComponent(*type) != nullptr; };
        } else if (a.has("binding")) {
            const std::string method = a.string("binding");
            // Captures the name by value: the local string is gone when this branch ends, and
            // match runs later, during the walk.
            match = [method](engine::GameObject& o) {
                for (auto& c : o.components())
                    if (bindsMethod(*c, method)) return true;
                return false;
            };
        } else {
            const std::string tag = a.string("tag");
            match = [tag](engine::GameObject& o) { return o.compareTag(tag); };
        }
        json paths = json::array();
        forEachObject(s.engine, [&](engine::GameObject& o) {
            // Tests the state in the hierarchy, so an object that is itself active but sits under
            // an inactive parent is left out.
            if (activeOnly && !o.activeInHierarchy()) return;
            if (match(o)) paths.push_back(o.path());
        });
        return json{{"paths", paths}};
    };
}

} // namespace driver
