// Tween requests by named arguments, as the tween helper components hand them over:
//
//   tween::request(obj, Request::MoveTo, {{"x", 1.0f}, {"y", 2.0f}, {"islocal", true},
//                                        {"time", 0.5f}, {"easetype", 21}, {"looptype", 2}});
//
// Names: "x", "y", "z" (end value per axis; an axis not named is left alone, so the helper
// components' moves and scales, which name no "z", keep the object's z), "islocal"
// (moves: local instead of world coordinates), "time" (seconds, default 1), "easetype" (the
// ease number 0..32, default the library's default ease), "delay" (seconds, default 0) and
// "looptype" ("none" / "loop" / "pingpong", or 0 / 1 / 2; loop and ping-pong repeat
// endlessly). Rotations take "x", "y", "z" as local Euler angles in degrees. An unknown name or
// a value of the wrong kind is a content error; the rest of the request still plays.
#pragma once
#include <string>
#include <vector>

#include "engine/core/value.h"
#include "engine/tween/tween.h"

namespace engine::tween {

enum class Request { MoveTo, MoveFrom, ScaleTo, ScaleFrom, RotateTo, RotateFrom };

struct Arg {
    std::string name;
    Value value;
};
using Args = std::vector<Arg>;

Tween request(GameObject& target, Request what, const Args& args);

} // namespace engine::tween
