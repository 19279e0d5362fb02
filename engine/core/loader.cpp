/*
 * Turns scene and prefab JSON into live objects in two passes. The first walks the descriptions,
 * creates objects, expands prefabs and layouts and sets names, transforms and enabled flags at
 * once, but only queues component field values. The second converts the queued values by their
 * fields' declared types, now that references can resolve, and sets them. One load keeps its state
 * in one Impl, whose queue points into the JSON and its own arenas, so both must outlive the
 * second pass. Problems are collected as text with file and JSON path while the build goes on.
 */
#include "engine/core/loader.h"

#include <algorithm>

#include <cmath>
#include <deque>
#include <map>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/path.h"
#include "engine/core/reflect.h"

namespace engine {

using nlohmann::json;

namespace {

// Takes integers and floats alike. A double beyond float range, such as 1e300, becomes infinite
// and is refused, but out has been written by then.
bool readNumber(const json& j, float& out) {
    if (!j.is_number()) return false;
    out = j.get<float>();
    return std::isfinite(out);
}

// Reads [x, y], [x, y, z] or an object with some of x, y and z; a missing z takes defaultZ, while
// x and y missing from an object become 0. Since out is assigned only after every part has parsed,
// a caller's fallback survives a failure.
bool readVec(const json& j, Vec3& out, float defaultZ) {
    if (j.is_array() && (j.size() == 2 || j.size() == 3)) {
        float v[3] = {0, 0, defaultZ};
        for (size_t i = 0; i < j.size(); ++i)
            if (!readNumber(j[i], v[i])) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
    if (j.is_object()) {
        float x = 0, y = 0, z = defaultZ;
        if (j.contains("x") && !readNumber(j["x"], x)) return false;
        if (j.contains("y") && !readNumber(j["y"], y)) return false;
        if (j.contains("z") && !readNumber(j["z"], z)) return false;
        out = {x, y, z};
        return true;
    }
    return false;
}

// The string at key, or fallback when absent or not a string.
std::string stringAt(const json& j, const char* key, const std::string& fallback) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Bounds that keep a hostile or mistaken file from building without end.
constexpr int kMaxDepth = 64;          // nesting of children, prefabs and layouts
// Counted in Impl::built, across the file and the prefabs it pulls in.
constexpr size_t kMaxObjects = 20000;  // objects one file may build
constexpr int kMaxLayoutCount = 10000; // instances of one layout

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Converts a value with no declared type to go by, namely a binding's argument, so the JSON type
// decides. 5 becomes an int, 3000000000 exceeds 32 bits and becomes a double, and arrays convert
// element by element. An object raises a content error.
Value scalarToValue(const json& j) {
    if (j.is_null()) return {};
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) {
        auto v = j.get<long long>();
        if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<int>(v);
        return static_cast<double>(v);
    }
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) return j.get<std::string>();
    if (j.is_array()) {
        ValueList l;
        for (auto& e : j)
            l.items.push_back(scalarToValue(e));
        return l;
    }
    contentError("unsupported value " + j.dump());
}

} // namespace

// Converts j by the field's declared type and throws ContentError on a mismatch or a missing
// reference. With skipped given, a faulty binding of an event is noted there and left out instead
// of failing the entire value.
Value jsonToValue(const json& j, const FieldType& type,
                  const std::function<GameObject*(const std::string&)>& resolve,
                  std::vector<std::string>* skipped) {
    auto wrong = [&](const char* what) -> Value {
        contentError(std::string("expected ") + what + ", got " + j.dump());
    };
    switch (type.kind) {
    case Kind::Bool:
        if (j.is_boolean()) return j.get<bool>();
        if (j.is_number_integer() && (j.get<int>() == 0 || j.get<int>() == 1))
            return j.get<int>() == 1;
        return wrong("true or false");
    case Kind::Int:
        // Must come before the signed read: an unsigned value beyond the range of long long, such
        // as 18446744073709551615, would read as -1 there and pass the range check.
        if (j.is_number_unsigned() && j.get<unsigned long long>() > INT32_MAX)
            return wrong("a 32-bit integer");
        if (j.is_number_integer()) {
            auto v = j.get<long long>();
            if (v < INT32_MIN || v > INT32_MAX) return wrong("a 32-bit integer");
            return static_cast<int>(v);
        }
        if (j.is_number_float()) {
            double d = j.get<double>();
            // Whole floats count as integers, so 3.0 gives 3 while 3.5 is refused. The magnitude
            // bound keeps the cast inside the range of int.
            if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 2147483648.0)
                return static_cast<int>(d);
        }
        return wrong("an integer");
    case Kind::Float: {
        float f;
        if (readNumber(j, f)) return f;
        return wrong("a number");
    }
    case Kind::String:
        if (j.is_string()) return j.get<std::string>();
        return wrong("a string");
    case Kind::Vec2:
    case Kind::Vec3: {
        Vec3 v;
        if (readVec(j, v, 0)) return v;
        return wrong("a vector [x, y] or [x, y, z]");
    }
    case Kind::Color: {
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
                float c[4] = {1, 1, 1, 1};
                bool ok = true;
                // Each pair of digits fills one channel: i = 0 reads s[1] and s[2], i = 2 reads
                // s[3] and s[4]. "#ff8000" gives 1, 128/255 and 0, and alpha keeps its preset 1
                // because only the nine-character form reaches i = 6.
                for (size_t i = 0; i + 1 < s.size(); i += 2) {
                    int hi = hexDigit(s[i + 1]), lo = i + 2 < s.size() ? hexDigit(s[i + 2]) : -1;
                    if (hi < 0 || lo < 0)
                        ok = false;
                    else
                        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
                }
                if (ok) return Color{c[0], c[1], c[2], c[3]};
            }
            return wrong("a colour \"#rrggbb\" or \"#rrggbbaa\"");
        }
        // Components are taken as they stand, without scaling or clamping; a missing alpha stays
        // 1.
        if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
            float c[4] = {1, 1, 1, 1};
            for (size_t i = 0; i < j.size(); ++i)
                if (!readNumber(j[i], c[i])) return wrong("a colour [r, g, b, a]");
            return Color{c[0], c[1], c[2], c[3]};
        }
        return wrong("a colour [r, g, b, a]");
    }
    case Kind::Object:
    case Kind::Component: {
        // Null is a valid value that leaves the reference empty; only a path that finds nothing is
        // an error.
        if (j.is_null()) return Value(ObjectHandle{});
        if (!j.is_string()) return wrong("an object path");
        const std::string path = j.get<std::string>();
        GameObject* o = resolve(path);
        if (!o) contentError("missing reference \"" + path + "\"");
        if (type.kind == Kind::Component) {
            // The component is only checked for here; the value carries the object for both kinds.
            // If the type name is not registered, t is null and the check is skipped.
            const TypeInfo* t = types::find(type.componentType);
            if (t && !o->getComponent(*t))
                contentError("object \"" + path + "\" has no " + type.componentType);
        }
        return objectToValue(o);
    }
    case Kind::Sprite:
    case Kind::Sound: {
        if (j.is_null()) return std::string();
        if (!j.is_string()) return wrong("an asset name");
        std::string name = j.get<std::string>();
        auto kind = type.kind == Kind::Sprite ? AssetKind::Sprite : AssetKind::Sound;
        // An empty name means no asset, the same as null, so it is not looked up.
        if (!name.empty() && !assets::exists(kind, name))
            contentError(std::string("missing ") +
                         (type.kind == Kind::Sprite ? "sprite" : "sound") + " \"" + name + "\"");
        return name;
    }
    case Kind::Event: {
        if (j.is_null()) return ValueList{};
        if (!j.is_array()) return wrong("a list of bindings");
        ValueList out;
        for (size_t bi = 0; bi < j.size(); ++bi) {
            const json& b = j[bi];
            // Guards one binding at a time, so a bad entry does not cost the good ones before and
            // after it, and those keep their order.
            try {
                if (!b.is_object() || !b.contains("method") || !b["method"].is_string() ||
                    !b.contains("target") || !b["target"].is_string())
                    contentError("a binding needs \"target\" and \"method\": " + b.dump());
                std::string target = b["target"].get<std::string>();
                GameObject* o = resolve(target);
                if (!o) contentError("missing binding target \"" + target + "\"");
                if (b.contains("component") && !b["component"].is_string() &&
                    !b["component"].is_null())
                    contentError("a binding's \"component\" is a type name: " + b.dump());
                std::string comp = stringAt(b, "component", "");
                std::string method = b["method"].get<std::string>();
                // With no component named, t stays null and the method goes unchecked here, since
                // the call goes to whichever components of the target have it.
                const TypeInfo* t = comp.empty() ? nullptr : types::find(comp);
                if (!comp.empty() && !t) contentError("binding names unknown component " + comp);
                if (t) {
                    if (!o->getComponent(*t))
                        contentError("binding target \"" + target + "\" has no " + comp);
                    if (!t->findMethod(method))
                        contentError("binding method " + comp + "." + method + " does not exist");
                }
                Value arg;
                if (b.contains("arg")) {
                    const json& a = b["arg"];
                    // An argument written {"object": path} passes an object; any other form goes
                    // through scalarToValue, which refuses the remaining objects.
                    if (a.is_object() && a.contains("object")) {
                        if (!a["object"].is_string())
                            contentError("a binding's object argument is a path: " + a.dump());
                        GameObject* ao = resolve(a["object"].get<std::string>());
                        if (!ao)
                            contentError("missing binding argument object " + a["object"].dump());
                        arg = objectToValue(ao);
                    } else {
                        arg = scalarToValue(a);
                    }
                }
                ValueList one;
                // The order is the one eventFromValue reads, so the two must change together.
                one.items = {objectToValue(o), Value(comp), Value(method), arg};
                out.items.emplace_back(std::move(one));
            } catch (const ContentError& e) {
                // Without a list to note it in, the binding's fault becomes the fault of the field
                // as a whole.
                if (!skipped) throw;
                skipped->push_back("[" + std::to_string(bi) + "]: " + e.what() +
                                   " (the binding is left out)");
            }
        }
        return out;
    }
    case Kind::List: {
        if (j.is_null()) return ValueList{};
        if (!j.is_array()) return wrong("a list");
        ValueList out;
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                // No skipped list is passed down, so a bad binding in a list of events rejects the
                // entire list, and the rethrow below adds the element's index.
                out.items.push_back(jsonToValue(j[i], *type.element, resolve));
            } catch (const ContentError& e) {
                // "[i]: what", or "[i][k]: what" for a list inside a list.
                const std::string inner = e.what();
                contentError("[" + std::to_string(i) + "]" +
                             (inner.rfind('[', 0) == 0 ? "" : ": ") + inner);
            }
        }
        return out;
    }
    }
    return wrong("a value");
}

// Goes by the type the variant holds, not by a field type. Vectors are written with three numbers
// and colours with four. JSON has no form for infinity or NaN, so such doubles become null.
json valueToJson(const Value& v) {
    return std::visit(
        [](const auto& x) -> json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return nullptr;
            else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> ||
                               std::is_same_v<T, std::string>)
                return x;
            else if constexpr (std::is_same_v<T, double>)
                return std::isfinite(x) ? json(x) : json(nullptr);
            else if constexpr (std::is_same_v<T, Vec3>)
                return json::array({x.x, x.y, x.z});
            else if constexpr (std::is_same_v<T, Color>)
                return json::array({x.r, x.g, x.b, x.a});
            else if constexpr (std::is_same_v<T, ObjectHandle>) {
                // The table holds components as well as objects, hence the dynamic_cast. A handle
                // whose target is gone resolves to null, and the cast passes that on, so it is
                // written as null.
                auto* o = dynamic_cast<GameObject*>(handles::resolve(x.handle));
                return o ? json(o->path()) : json(nullptr);
            } else {
                json a = json::array();
                for (auto& e : x.items)
                    a.push_back(valueToJson(e));
                return a;
            }
        },
        v.data);
}

// ---- building ------------------------------------------------------------------------

namespace {

// Where a value lies in its file, as a JSON path. The loader builds these as it walks and
// writes one out only for a problem, so a clean file costs no path strings.
struct Where {
    // Links run from child to parent, so siblings share one chain. The nodes "$.objects", 3,
    // "components", 0 and "speed" read as $.objects[3].components[0].speed.
    const Where* parent = nullptr;
    // Borrowed text: the JSON key or literal behind it must live as long as the node.
    std::string_view text; // a root ("$", "$.objects") or a key below parent
    long index = -1;       // >= 0: an index below parent
    bool quoted = false;   // a key written in quotes (an override's object path)
};

// Recurses to the root first, so the path comes out from left to right. Override paths contain
// slashes and are quoted, as in $.objects[0].overrides."arm/hand".name.
void writeWhere(const Where& w, std::string& out) {
    if (w.parent) writeWhere(*w.parent, out);
    if (w.index >= 0) {
        out += '[';
        out += std::to_string(w.index);
        out += ']';
    } else if (!w.parent) {
        out += w.text;
    } else {
        out += w.quoted ? ".\"" : ".";
        out += w.text;
        if (w.quoted) out += '"';
    }
}

std::string written(const Where* w) {
    std::string out;
    if (w) writeWhere(*w, out);
    return out;
}

// Gives null both for a missing key and for a j that is not an object, so callers can look inside
// unchecked JSON.
const json* member(const json& j, std::string_view key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// The keys of one object description, read in one pass.
struct Keys {
    // Null means the key is absent. The pointers are borrowed from the JSON, which lets
    // buildLayout assemble a description from parts of several without copying.
    const json *layout = nullptr, *templ = nullptr, *prefab = nullptr, *name = nullptr,
               *tag = nullptr, *active = nullptr, *position = nullptr, *rotation = nullptr,
               *scale = nullptr, *components = nullptr, *overrides = nullptr, *children = nullptr;
    std::vector<const std::string*> unknown; // keys an object may not carry
    bool object = false;
};

// Sorts each key into its slot, switching on length first so that a key is compared with only a
// few names. For a value that is not an object the result keeps object = false, which buildSpec
// reports.
Keys keysOf(const json& desc) {
    Keys k;
    if (!desc.is_object()) return k;
    k.object = true;
    for (auto it = desc.begin(); it != desc.end(); ++it) {
        const std::string& key = it.key();
        const json* v = &*it;
        const json** slot = nullptr;
        switch (key.size()) {
        case 3:
            if (key == "tag") slot = &k.tag;
            break;
        case 4:
            if (key == "name") slot = &k.name;
            break;
        case 5:
            if (key == "scale") slot = &k.scale;
            break;
        case 6:
            if (key == "active")
                slot = &k.active;
            else if (key == "layout")
                slot = &k.layout;
            else if (key == "prefab")
                slot = &k.prefab;
            break;
        case 7:
            // Free text for the file's authors: it is neither stored nor reported as unknown.
            if (key == "comment") continue;
            break;
        case 8:
            if (key == "position")
                slot = &k.position;
            else if (key == "rotation")
                slot = &k.rotation;
            else if (key == "children")
                slot = &k.children;
            else if (key == "template")
                k.templ = v; // only a layout reads it
            break;
        case 9:
            if (key == "overrides") slot = &k.overrides;
            break;
        case 10:
            if (key == "components") slot = &k.components;
            break;
        }
        // "template" leaves slot null, so it is also listed as unknown. buildLayout does not look
        // at its own description's list, but buildOne reports the key on an object that has no
        // layout.
        if (slot)
            *slot = v;
        else
            k.unknown.push_back(&key);
    }
    return k;
}

} // namespace

// The state of one build call. build() calls buildSpec for each top-level entry and then
// applyPending once; the build methods call each other recursively and share the counters, the
// current file and the queue.
struct SceneLoader::Impl {
    Engine& engine;
    PrefabLookup prefabs;
    const std::string* file; // the scene or prefab file being read
    std::vector<std::string> errors;
    // Names of the prefabs now being built, outermost first; buildPrefab searches it for cycles.
    std::vector<std::string_view> prefabStack;
    // Number of buildSpec calls now open, not the depth of the object tree: a layout and its
    // instance take one level each.
    int depth = 0;
    size_t built = 0;
    // Set when the object limit is first hit. It keeps the error from repeating for each further
    // object and stops layouts early.
    bool overBudget = false;
    PrefabProblem prefabProblem;

    // Where absolute paths resolve: the scene's roots, or a prefab's root by its file name.
    struct Scope {
        // Names may repeat; resolve() tells namesakes apart by their order here, so roots must be
        // added in file order.
        std::vector<std::pair<std::string_view, GameObject*>> roots;
    };
    // A field value is set once every object of the file exists, so references resolve.
    // Everything it points at lives until then: the file and prefab JSON, the arenas below.
    struct PendingField {
        Component* component;
        const FieldInfo* field;
        const json* value;
        const Where* where;
        const std::string* file; // the scene or prefab file the value came from
        // The scope of the file that wrote the value. An override keeps the scope of the
        // overriding file even though its component lies inside the prefab.
        const Scope* scope;
    };
    // Applied in the order queued. A prefab's own values are queued before those of its instance
    // and overrides, so the outer value is set last and wins.
    std::vector<PendingField> pending;
    std::vector<std::string> sprites;
    // A deque, because growing it at the end leaves earlier nodes where they are. Child nodes and
    // the queue hold plain pointers to them, which a growing vector would break. The same holds
    // for scopes.
    std::deque<Where> wheres;
    std::deque<Scope> scopes;
    // Map nodes keep their address, so file and the queued fields can point at the stored names.
    std::map<std::string, std::string, std::less<>> prefabFiles; // name -> "prefabs/name.json"

    // Makes a node for a key and returns a pointer that stays valid for the rest of the load. The
    // key's text is not copied.
    const Where* at(const Where* parent, std::string_view key, bool quoted = false) {
        return &wheres.emplace_back(Where{parent, key, -1, quoted});
    }
    const Where* at(const Where* parent, size_t index) {
        return &wheres.emplace_back(Where{parent, {}, static_cast<long>(index), false});
    }

    // Pictures named by a field value (a sprite, or a list of them, at any depth).
    void collectSprites(const Value& v, const FieldType& type) {
        // Descends through lists by their element type, because a sprite name is a plain string in
        // the value and only the field type tells it from other text.
        if (type.kind == Kind::Sprite) {
            if (auto* name = v.as<std::string>(); name && !name->empty()) sprites.push_back(*name);
        } else if (type.kind == Kind::List && type.element) {
            if (auto* list = v.as<ValueList>())
                for (auto& item : list->items)
                    collectSprites(item, *type.element);
        }
    }

    // Names the file now being read, so it suits the building pass only; applyPending uses the
    // file stored with each field instead.
    void error(const Where* where, const std::string& what) {
        errors.push_back(*file + ": " + written(where) + ": " + what);
    }

    // Finds the object a path means, or null. Paths that start with "." or ".." segments go from
    // the object that holds the field; others begin with the name of a root in the scope of the
    // file that wrote them.
    GameObject* resolve(const std::string& path, GameObject& from, const Scope& scope) {
        if (path.empty()) return nullptr;
        // The slash is part of the test, so a name that merely begins with a dot is not taken as
        // relative.
        if (path == "." || path == ".." || path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0) {
            // Relative: leading "." and ".." segments, then names below.
            GameObject* cur = &from;
            size_t start = 0;
            // For "../../arm/hand" two turns climb to the grandparent, and the third meets "arm"
            // and hands "arm/hand" to findChild. Climbing above a root makes cur null, which ends
            // the loop and yields null.
            while (cur && start < path.size()) {
                const size_t slash = path.find('/', start);
                const std::string seg = path.substr(
                    start, slash == std::string::npos ? std::string::npos : slash - start);
                if (seg == "..")
                    cur = cur->parent();
                else if (seg != ".")
                    return cur->findChild(path.substr(start));
                if (slash == std::string::npos) return cur;
                start = slash + 1;
            }
            return nullptr; // a path ending in "/"
        }
        auto slash = path.find('/');
        path::Segment first;
        if (!path::parseSegment(std::string_view(path).substr(0, slash), first)) return nullptr;
        // Counts the roots bearing the wanted name. It rises on a name match only, so index 0
        // takes the first namesake and index 1 the second.
        int seen = 0;
        for (auto& [n, o] : scope.roots)
            if (n == first.name && seen++ == first.index)
                return slash == std::string::npos ? o : o->findChild(path.substr(slash + 1));
        // Objects kept across loads (the ad manager) are reachable too.
        if (seen == 0) return engine.find(path);
        return nullptr;
    }

    // Touches only the keys that are present, so a prefab instance keeps what the prefab set for
    // the others. A malformed value is reported and leaves that part as it was.
    void applyTransform(GameObject& o, const Keys& desc, const Where* where) {
        Transform& t = o.transform();
        if (const json* p = desc.position) {
            Vec3 v;
            // The current z is the default: [1, 2] on an object at z 5 gives (1, 2, 5).
            if (readVec(*p, v, t.localPosition().z))
                t.setLocalPosition(v);
            else
                error(at(where, "position"), "expected [x, y] or [x, y, z]");
        }
        if (const json* r = desc.rotation) {
            Vec3 v;
            float z;
            // A lone number is a turn about z, the usual case in 2D.
            if (readNumber(*r, z))
                t.setLocalEulerAngles({0, 0, z});
            else if (readVec(*r, v, 0))
                t.setLocalEulerAngles(v);
            else
                error(at(where, "rotation"), "expected an angle or [x, y, z] in degrees");
        }
        if (const json* s = desc.scale) {
            Vec3 v;
            float u;
            // A lone number scales all three axes, so 2 gives (2, 2, 2), whereas [2, 3] gives (2,
            // 3, 1).
            if (readNumber(*s, u))
                t.setLocalScale({u, u, u});
            else if (readVec(*s, v, 1))
                t.setLocalScale(v);
            else
                error(at(where, "scale"), "expected a number or [x, y] or [x, y, z]");
        }
    }

    // Used for new objects, prefab instances and overridden children alike. These values need no
    // references, so they are applied at once instead of queued.
    void applyHeader(GameObject& o, const Keys& desc, const Where* where) {
        if (const json* name = desc.name) {
            if (!name->is_string())
                error(at(where, "name"), "expected a string");
            else if (o.name() != name->get_ref<const std::string&>())
                o.setName(name->get<std::string>());
        }
        if (const json* tag = desc.tag) {
            if (tag->is_string())
                o.setTag(tag->get<std::string>());
            else
                error(at(where, "tag"), "expected a string");
        }
        if (const json* active = desc.active) {
            if (active->is_boolean()) {
                o.activeSelf_ = active->get<bool>();
                o.refreshActive();
            } else
                error(at(where, "active"), "expected true or false");
        }
        applyTransform(o, desc, where);
    }

    // Finds or adds the listed components and queues their fields. With merge, an entry changes
    // the component the object already has and adds one only if there is none; without it, two
    // entries of one type give two components. A bad entry is reported and the rest go on.
    void applyComponents(GameObject& o, const json& list, const Where* where, const Scope& scope,
                         bool merge) {
        if (!list.is_array()) {
            error(where, "expected a list of components");
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const json& c = list[i];
            const Where* cw = at(where, i);
            const json* typeValue = member(c, "type");
            if (!typeValue || !typeValue->is_string()) {
                error(cw, "a component needs a \"type\"");
                continue;
            }
            const std::string& typeName = typeValue->get_ref<const std::string&>();
            const TypeInfo* type = types::find(typeName);
            if (!type) {
                error(at(cw, "type"), "unknown component \"" + typeName + "\"");
                continue;
            }
            Component* comp = nullptr;
            // The object's own transform is used whether merging or not; a second one is not
            // added.
            if (typeName == "Transform")
                comp = &o.transform();
            else if (merge)
                comp = o.getComponent(*type);
            if (!comp) {
                if (!type->create) {
                    error(at(cw, "type"), "component \"" + typeName + "\" cannot be added");
                    continue;
                }
                comp = o.addComponent(*type);
            }
            for (auto& [key, value] : c.items()) {
                if (key == "type") continue;
                // Takes effect at once, before the component's queued fields are set.
                if (key == "enabled") {
                    if (value.is_boolean())
                        comp->enabled_ = value.get<bool>();
                    else
                        error(at(cw, key), "expected true or false");
                    continue;
                }
                const FieldInfo* f = type->findField(key);
                if (!f) {
                    error(at(cw, key), "unknown field \"" + key + "\" on " + typeName);
                    continue;
                }
                // Stores pointers to the value and the scope, not copies. The scope must therefore
                // be one held in scopes, and the JSON must stay unchanged until applyPending has
                // run.
                pending.push_back({comp, f, &value, at(cw, key), file, &scope});
            }
        }
    }

    // Builds one object desc (plain, prefab instance or layout) under parent.
    void buildSpec(const Keys& desc, GameObject* parent, const Where* where, const Scope& scope,
                   std::vector<GameObject*>& out) {
        // Checks shape and limits before buildOne does the work. Children, prefab roots and layout
        // instances come through here too, so the limits hold for each way of nesting.
        if (!desc.object) {
            error(where, "expected an object");
            return;
        }
        if (depth >= kMaxDepth) {
            error(where, "nested deeper than " + std::to_string(kMaxDepth) + " levels");
            return;
        }
        // Only the first refusal is reported; the later ones return quietly, or a large file would
        // add an error for each object left.
        if (built >= kMaxObjects) {
            if (!overBudget) error(where, "more than " + std::to_string(kMaxObjects) + " objects");
            overBudget = true;
            return;
        }
        ++depth;
        buildOne(desc, parent, where, scope, out);
        --depth;
    }

    // Creates what one description stands for and appends it to out: one object, several for a
    // layout, or none if a prefab fails. The order inside is prefab or new object, header,
    // components, overrides, then children.
    void buildOne(const Keys& desc, GameObject* parent, const Where* where, const Scope& scope,
                  std::vector<GameObject*>& out) {
        // Comes first because the layout treats the prefab, components and children keys as parts
        // of each instance, not of an object of its own.
        if (desc.layout) {
            buildLayout(desc, parent, where, scope, out);
            return;
        }
        GameObject* o = nullptr;
        if (const json* prefab = desc.prefab) {
            o = buildPrefab(*prefab, parent, where);
            // buildPrefab has already reported why, so there is nothing to add, and the instance's
            // children are not built either.
            if (!o) return;
            // After the prefab is built, so the instance's name, position and other header keys
            // replace the prefab's.
            applyHeader(*o, desc, where);
            if (const json* list = desc.components)
                applyComponents(*o, *list, at(where, "components"), scope, true);
            if (const json* ov = desc.overrides) {
                const Where* ovw = at(where, "overrides");
                if (!ov->is_object())
                    error(ovw, "expected an object");
                else
                    for (auto& [p, part] : ov->items()) {
                        const Where* ow = at(ovw, p, true);
                        // The key is a path below the instance's root, such as "arm/hand". The
                        // instance's own children are built later, so they cannot be reached here.
                        GameObject* target = o->findChild(p);
                        if (!target) {
                            error(ow, "no object \"" + p + "\" inside the prefab");
                            continue;
                        }
                        if (!part.is_object()) {
                            error(ow, "expected an object");
                            continue;
                        }
                        applyHeader(*target, keysOf(part), ow);
                        if (const json* list = member(part, "components"))
                            applyComponents(*target, *list, at(ow, "components"), scope, true);
                    }
            }
        } else {
            const json* name = desc.name;
            // A name of the wrong type falls back to the default here and is reported by
            // applyHeader just below.
            o = &engine.createObject(name && name->is_string() ? name->get_ref<const std::string&>()
                                                               : std::string("GameObject"),
                                     parent);
            // Only real creations count. A prefab instance is counted when its root passes through
            // this branch in the nested call.
            ++built;
            applyHeader(*o, desc, where);
            if (const json* list = desc.components)
                applyComponents(*o, *list, at(where, "components"), scope, false);
        }
        if (const json* ch = desc.children) {
            const Where* cw = at(where, "children");
            if (!ch->is_array())
                error(cw, "expected a list");
            else {
                // The children already hang under o, and only root objects need to be handed back,
                // so this list is dropped.
                std::vector<GameObject*> ignored;
                for (size_t i = 0; i < ch->size(); ++i)
                    buildSpec(keysOf((*ch)[i]), o, at(cw, i), scope, ignored);
            }
        }
        // Reported once the object is built: an unknown key is an error in the list but does not
        // cost the object.
        for (const std::string* key : desc.unknown)
            error(at(where, *key), "unknown key \"" + *key + "\"");
        out.push_back(o);
    }

    // Returns one stored string per prefab name, so that many instances share it and queued fields
    // can keep its address.
    const std::string* prefabFileName(const std::string& name) {
        auto it = prefabFiles.find(name);
        if (it == prefabFiles.end())
            it = prefabFiles.emplace(name, "prefabs/" + name + ".json").first;
        return &it->second;
    }

    // Builds a fresh instance from the prefab's file and returns its root, or null after reporting
    // a problem. While it runs, errors name the prefab's file and absolute paths go to a scope of
    // its own.
    GameObject* buildPrefab(const json& prefab, GameObject* parent, const Where* where) {
        if (!prefab.is_string()) {
            error(at(where, "prefab"), "expected a prefab name");
            return nullptr;
        }
        const std::string& name = prefab.get_ref<const std::string&>();
        // If A holds B and B holds A, the stack is [A, B] when A comes up again, and it is
        // refused. Using B twice side by side is fine, because each use is popped when done.
        for (auto& p : prefabStack)
            if (p == name) {
                error(at(where, "prefab"), "prefab \"" + name + "\" contains itself");
                return nullptr;
            }
        const json* file = prefabs ? prefabs(name) : nullptr;
        if (!file) {
            const std::string why = prefabProblem ? prefabProblem(name) : "";
            error(at(where, "prefab"),
                  "unknown prefab \"" + name + "\"" + (why.empty() ? "" : " (" + why + ")"));
            return nullptr;
        }
        const json* objects = member(*file, "objects");
        // A prefab file is either {"objects": [one]} or the bare object. With two or more entries
        // the file itself is read as the object, and "objects" is reported as an unknown key.
        const bool wrapped = objects && objects->is_array() && objects->size() == 1;
        const json& root = wrapped ? (*objects)[0] : *file;
        // Static because nodes made below them are read again in applyPending, long after this
        // call has returned.
        static const Where wrappedRoot{nullptr, "$.objects[0]"}, plainRoot{nullptr, "$"};
        // A layout may give no object or many, while an instance needs exactly one root to carry
        // its header, overrides and children.
        if (member(root, "layout")) {
            error(at(where, "prefab"), "prefab \"" + name + "\" has a layout as its root");
            return nullptr;
        }
        prefabStack.push_back(name);
        // this-> is needed, as the local file above hides the member. The outer name is put back
        // after the build, so later errors are charged to the right file.
        const std::string* saved = this->file;
        this->file = prefabFileName(name);
        // A new scope for each instance, so equal paths in two instances of one prefab lead to
        // their own objects.
        Scope& scope = scopes.emplace_back();
        std::vector<GameObject*> made;
        buildSpec(keysOf(root), parent, wrapped ? &wrappedRoot : &plainRoot, scope, made);
        if (!made.empty()) {
            // Registers the name written in the prefab file, not the one the instance may be given
            // later, so the prefab's absolute paths still work after a rename. Fields queued
            // before this point resolve too, since the lookup waits for applyPending.
            const json* rootName = member(root, "name");
            scope.roots.emplace_back(rootName && rootName->is_string()
                                         ? std::string_view(rootName->get_ref<const std::string&>())
                                         : std::string_view("GameObject"),
                                     made.front());
        }
        this->file = saved;
        prefabStack.pop_back();
        return made.empty() ? nullptr : made.front();
    }

    // Works out a list of points from the layout's kind, then builds one instance of the prefab or
    // template at each. The instances go straight under parent; the layout makes no object for
    // itself.
    void buildLayout(const Keys& desc, GameObject* parent, const Where* where, const Scope& scope,
                     std::vector<GameObject*>& out) {
        if (overBudget) return;
        const json& L = *desc.layout;
        const Where* lw = at(where, "layout");
        if (!L.is_object() || !L.contains("kind") || !L["kind"].is_string()) {
            error(lw, "a layout needs a \"kind\" (row, grid, ring, polyline, points)");
            return;
        }
        const std::string kind = L["kind"].get<std::string>();
        std::vector<Vec3> points;
        // An absent or malformed key yields the fallback, whose z also fills in for a two-number
        // vector.
        auto vec = [&](const char* key, Vec3 fallback) {
            Vec3 v = fallback;
            if (L.contains(key) && !readVec(L[key], v, fallback.z))
                error(at(lw, key), "expected a vector");
            return v;
        };
        auto num = [&](const char* key, float fallback) {
            float v = fallback;
            if (L.contains(key) && !readNumber(L[key], v)) error(at(lw, key), "expected a number");
            return v;
        };
        // Returns -1 for a number that is out of range or not whole, after reporting it. This
        // works as a signal only while lo is 0 or more.
        auto whole = [&](const char* key, int fallback, int lo, int hi) {
            float v = num(key, static_cast<float>(fallback));
            if (v < static_cast<float>(lo) || v > static_cast<float>(hi) || std::floor(v) != v) {
                error(at(lw, key), "expected a whole number from " + std::to_string(lo) + " to " +
                                       std::to_string(hi));
                return -1;
            }
            return static_cast<int>(v);
        };
        // Without a count, rows, rings and polylines come out empty, a grid fills all its cells,
        // and "points" takes the listed points.
        const int count = whole("count", 0, 0, kMaxLayoutCount);
        if (count < 0) return;
        if (kind == "row") {
            Vec3 a = vec("from", {}), b = vec("to", {});
            // Both ends are included: with 5 instances the steps are 0, 0.25, 0.5, 0.75 and 1. A
            // single one sits at from, which also avoids dividing by zero.
            for (int i = 0; i < count; ++i)
                points.push_back(Vec3::lerp(a, b, count == 1 ? 0.0f : float(i) / float(count - 1)));
        } else if (kind == "grid") {
            Vec3 origin = vec("origin", {}), spacing = vec("spacing", {1, 1, 0});
            const int cols = whole("columns", 1, 1, kMaxLayoutCount);
            const int rows = whole("rows", 1, 1, kMaxLayoutCount);
            if (cols < 0 || rows < 0) return;
            // Each side may pass its own limit while the product does not: 200 columns by 100 rows
            // is 20000 cells and is refused.
            if (static_cast<long long>(cols) * rows > kMaxLayoutCount) {
                error(lw, "a grid of more than " + std::to_string(kMaxLayoutCount) + " cells");
                return;
            }
            // A count cuts the grid short and cannot extend it. Cells fill row by row, with rows
            // going down in y: with 3 columns, index 4 is column 1 of row 1, at (spacing.x,
            // -spacing.y) from the origin.
            int n = count > 0 ? std::min(count, cols * rows) : cols * rows;
            for (int i = 0; i < n; ++i)
                points.push_back(
                    origin + Vec3{spacing.x * float(i % cols), -spacing.y * float(i / cols), 0});
        } else if (kind == "ring") {
            Vec3 c = vec("center", {});
            // radiusY follows radius unless given, so one number makes a circle and two an
            // ellipse. The angle starts at 90 degrees, on the positive y axis.
            float rx = num("radius", 1), ry = num("radiusY", rx), start = num("startAngle", 90),
                  arc = num("arc", 360);
            // A full turn divides by count, or the last instance would land on the first: 4
            // instances stand 90 degrees apart. A shorter arc includes both ends: 3 instances over
            // 180 degrees stand at 90, 180 and 270. The lower bound of 1 covers a single instance.
            int div = arc >= 360 ? count : std::max(1, count - 1);
            for (int i = 0; i < count; ++i) {
                float a = (start + arc * float(i) / float(div)) * kDeg2Rad;
                points.push_back(c + Vec3{rx * std::cos(a), ry * std::sin(a), 0});
            }
        } else if (kind == "polyline" || kind == "points") {
            // A malformed point is reported and dropped, and the layout goes on with the others.
            std::vector<Vec3> pts;
            if (!L.contains("points") || !L["points"].is_array())
                error(at(lw, "points"), "expected a list of points");
            else
                for (size_t i = 0; i < L["points"].size(); ++i) {
                    Vec3 v;
                    if (readVec(L["points"][i], v, 0))
                        pts.push_back(v);
                    else
                        error(at(at(lw, "points"), i), "expected a point");
                }
            if (kind == "points")
                points = pts;
            else if (pts.size() >= 2 && count > 0) {
                // Running length of the line at each point, used to space instances evenly along
                // it however long its pieces are. The points (0,0), (3,0), (3,4) give 0, 3 and 7.
                std::vector<float> acc{0};
                for (size_t i = 1; i < pts.size(); ++i)
                    acc.push_back(acc.back() + Vec3::distance(pts[i - 1], pts[i]));
                for (int i = 0; i < count; ++i) {
                    // Distance of this instance from the start. With that line and 3 instances it
                    // is 0, 3.5 and 7.
                    float d = count == 1 ? 0 : acc.back() * float(i) / float(count - 1);
                    size_t s = 1;
                    // Finds the piece that contains d and stops at the last one, so rounding in d
                    // cannot run past the end. For d = 3.5 it moves on to s = 2, where t = 0.5 / 4
                    // and the point is (3, 0.5).
                    while (s < pts.size() - 1 && acc[s] < d)
                        ++s;
                    float seg = acc[s] - acc[s - 1];
                    // Two equal points in a row make a piece of length 0; taking its start avoids
                    // dividing by it.
                    float t = seg > 0 ? (d - acc[s - 1]) / seg : 0;
                    points.push_back(Vec3::lerp(pts[s - 1], pts[s], std::clamp(t, 0.0f, 1.0f)));
                }
            } else if (pts.size() == 1)
                for (int i = 0; i < count; ++i)
                    points.push_back(pts[0]);
        } else {
            error(at(lw, "kind"), "unknown layout \"" + kind + "\"");
            return;
        }
        // Only "points" can get this far with too many, as the other kinds are bounded by count or
        // by the grid check.
        if (points.size() > static_cast<size_t>(kMaxLayoutCount)) {
            error(at(lw, "points"), "more than " + std::to_string(kMaxLayoutCount) + " points");
            return;
        }
        // Each instance is the prefab or the template with the keys the layout hands on, its
        // name from the pattern and its point as position.
        const json* prefab = desc.prefab;
        if (!prefab && !(desc.templ && desc.templ->is_object())) {
            error(where, "a layout needs a \"prefab\" or a \"template\"");
            return;
        }
        // An instance is the template (or the prefab) with the keys the layout hands on, its
        // name from the pattern and its point as position.
        Keys item = prefab ? Keys{} : keysOf(*desc.templ);
        // Set by hand because an empty Keys counts as no object, and buildSpec would refuse the
        // prefab case.
        item.object = true;
        if (prefab) item.prefab = prefab;
        // A key given on the layout replaces the template's value outright, so its component list
        // does not merge with the template's. For a prefab the same keys act as instance settings
        // and do merge. Name and position are left out, as they are set per instance below.
        for (auto [to, from] : {std::pair{&item.components, desc.components},
                                {&item.overrides, desc.overrides},
                                {&item.tag, desc.tag},
                                {&item.active, desc.active},
                                {&item.rotation, desc.rotation},
                                {&item.scale, desc.scale},
                                {&item.children, desc.children}})
            if (from) *to = from;
        // The layout's own name comes before the template's. With neither, instances are named by
        // index alone: "0", "1" and so on.
        const json* patternValue = desc.name && desc.name->is_string() ? desc.name : item.name;
        const std::string pattern = patternValue && patternValue->is_string()
                                        ? patternValue->get<std::string>()
                                        : std::string("{i}");
        // item points at these two locals, which the loop rewrites for each instance. That works
        // because buildSpec reads names and positions before it returns; only component values are
        // queued, and those lie in the file's JSON.
        json name, position = json::array({0.0f, 0.0f, 0.0f});
        item.name = &name;
        item.position = &position;
        for (size_t i = 0; i < points.size() && !overBudget; ++i) {
            std::string nm = pattern;
            // Replaces every "{i}" with the index counted from 0, so "cup{i}" gives cup0, cup1 and
            // so on.
            for (auto p = nm.find("{i}"); p != std::string::npos; p = nm.find("{i}"))
                nm.replace(p, 3, std::to_string(i));
            name = std::move(nm);
            position[0] = points[i].x;
            position[1] = points[i].y;
            position[2] = points[i].z;
            // Passes on the caller's out, so in a top-level layout each instance becomes a root of
            // the scene.
            buildSpec(item, parent, at(lw, i), scope, out);
        }
    }

    // The second pass, run once after the whole file is built. Each field is guarded by itself: if
    // its value does not convert, the field is not set, the problem is listed and the next one
    // follows.
    void applyPending() {
        const PendingField* current = nullptr;
        // Made once for all fields. It reads current when called, so current must be set before
        // each conversion; it supplies the object relative paths start from and the scope for
        // absolute ones.
        const std::function<GameObject*(const std::string&)> resolver =
            [&](const std::string& path) {
                return resolve(path, current->component->gameObject(), *current->scope);
            };
        std::vector<std::string> skipped;
        for (auto& p : pending) {
            current = &p;
            try {
                // Reused from field to field; without the clear, an earlier field's bindings would
                // be reported again under this one.
                skipped.clear();
                Value v = jsonToValue(*p.value, p.field->type, resolver, &skipped);
                collectSprites(v, p.field->type);
                // These texts begin with the binding's index, so they join the path with no
                // separator, as in onClick[2]: followed by the reason. The field is still set with
                // the bindings that remain.
                for (auto& why : skipped)
                    errors.push_back(*p.file + ": " + written(p.where) + why);
                p.field->set(p.component, v);
            } catch (const std::exception& e) {
                // A list element's problem names the element: "...numbers[1]: what".
                std::string where = written(p.where), what = e.what();
                // Moves a leading index from the message to the path: "...numbers" with "[1]:
                // expected a number" becomes "...numbers[1]" with "expected a number". Searching
                // for "]: " rather than "]" keeps nested indexes such as [1][2] together.
                if (what.rfind('[', 0) == 0) {
                    auto end = what.find("]: ");
                    if (end != std::string::npos) {
                        where += what.substr(0, end + 1);
                        what = what.substr(end + 3);
                    }
                }
                errors.push_back(*p.file + ": " + where + ": " + what);
            }
        }
        pending.clear();
    }
};

SceneLoader::SceneLoader(Engine& engine, PrefabLookup prefabs)
    : engine_(engine), prefabs_(std::move(prefabs)) {}

// Builds every entry of "objects" and returns the roots, the errors and the sprite names used.
// Errors do not empty the result: whatever could be built is returned beside them. fileName must
// outlive the call, since errors and queued fields refer to it by pointer.
LoadResult SceneLoader::build(const json& file, const std::string& fileName, GameObject* parent) {
    Impl impl{engine_, prefabs_, &fileName, {}, {}};
    impl.prefabProblem = prefabProblem_;
    LoadResult result;
    // Returns before beginBuild, so a file of the wrong shape leaves no build open on the engine.
    if (!file.is_object() || !file.contains("objects") || !file["objects"].is_array()) {
        result.errors.push_back(fileName + ": $: a scene file is {\"objects\": [...]}");
        return result;
    }
    engine_.beginBuild();
    Impl::Scope& scope = impl.scopes.emplace_back();
    const json& objects = file["objects"];
    static const Where objectsRoot{nullptr, "$.objects"};
    for (size_t i = 0; i < objects.size(); ++i) {
        std::vector<GameObject*> made;
        const Where* where = impl.at(&objectsRoot, i);
        // An exception from one top-level entry is listed under its path, and the entries after it
        // are still built.
        try {
            impl.buildSpec(keysOf(objects[i]), nullptr, where, scope, made);
        } catch (const std::exception& e) {
            impl.error(where, e.what());
        }
        // A layout gives several roots, each registered under its final name. Registration follows
        // file order, which the index in a path relies on.
        for (auto* o : made) {
            scope.roots.emplace_back(o->name(), o);
            result.roots.push_back(o);
        }
    }
    // Needs every root registered, so that a field of the first object can refer to the last one,
    // and comes before endBuild so that fields are set while the build is still open.
    impl.applyPending();
    engine_.endBuild();
    // Attached only after references are resolved, so a ".." from a root finds nothing during the
    // load, even when a parent is given.
    if (parent)
        for (auto* o : result.roots)
            o->setParent(parent, false);
    result.errors = std::move(impl.errors);
    // unique removes only neighbouring duplicates, so the names must be sorted first; each sprite
    // is then listed once.
    std::sort(impl.sprites.begin(), impl.sprites.end());
    impl.sprites.erase(std::unique(impl.sprites.begin(), impl.sprites.end()), impl.sprites.end());
    result.sprites = std::move(impl.sprites);
    return result;
}

} // namespace engine
