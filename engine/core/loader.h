// Scene files: JSON under content/scenes/, prefabs under content/prefabs/.
//
//   {"objects": [
//     {"name": "Tool", "tag": "comb", "active": true, "position": [0, -2.2, 0],
//      "rotation": [0, 0, 0], "scale": [1, 1, 1],
//      "components": [{"type": "CircleCollider", "radius": 0.5},
//                     {"type": "Button", "onClick": [{"target": "Canvas/Menu",
//                      "component": "MainmenuObj", "method": "PlayClick", "arg": 1}]}],
//      "children": [ ... ]},
//     {"prefab": "louse", "name": "Louse", "position": [1, 2],
//      "components": [{"type": "Sprite", "order": 3}],       // merged into the prefab's
//      "overrides": {"Eye/Pupil": {"active": false}}},      // by path inside the instance
//     {"layout": {"kind": "ring", "center": [0, 1], "radius": 2, "count": 12},
//      "prefab": "spot", "name": "Spot{i}"}                  // or "template": {object}
//   ]}
//
// Layouts: row (from, to, count), grid (origin, columns, rows, spacing), ring (center,
// radius, radiusY, count, startAngle, arc), polyline (points, count: evenly by length).
// References are object paths: absolute from the scene's roots (inside a prefab, from the
// prefab's root), or relative to the component's object with "./" and "../".
// Every problem of a file is reported at once with the file and the JSON path; what can be
// loaded still is.
#pragma once
#include <string>
#include <vector>

#include "nlohmann/json.hpp"

namespace engine {

class Engine;
class GameObject;

struct LoadResult {
    std::vector<GameObject*> roots;
    std::vector<std::string> errors;  // "file: $.objects[2].components[0].speed: ..."
    std::vector<std::string> sprites; // every picture the file's fields name, sorted, once
};

class SceneLoader {
public:
    using PrefabLookup = std::function<const nlohmann::json*(const std::string&)>;
    SceneLoader(Engine& engine, PrefabLookup prefabs);

    // Builds the file's objects as roots of the running scene (or under `parent`),
    // without running any lifecycle call.
    LoadResult build(const nlohmann::json& file, const std::string& fileName,
                     GameObject* parent = nullptr);

    // Why a prefab the lookup did not find is not there ("prefabs/x.json: malformed file:
    // ..."), for the error that names its use; empty when it simply does not exist.
    using PrefabProblem = std::function<std::string(const std::string&)>;
    void explainMissingPrefabs(PrefabProblem why) { prefabProblem_ = std::move(why); }

private:
    struct Impl;
    Engine& engine_;
    PrefabLookup prefabs_;
    PrefabProblem prefabProblem_;
};

// Parses a JSON value into a field value of the given type; references resolve through
// `resolve`. Raises ContentError with a clear message on a mismatch.
struct FieldType;
struct Value;
// A binding list keeps its good bindings: each bad one is left out and, when `skipped` is
// given, described there (otherwise the first bad one raises).
Value jsonToValue(const nlohmann::json& j, const FieldType& type,
                  const std::function<GameObject*(const std::string&)>& resolve,
                  std::vector<std::string>* skipped = nullptr);
nlohmann::json valueToJson(const Value& v);

} // namespace engine
