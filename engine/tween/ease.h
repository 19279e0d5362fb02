// Easing curves, numbered as content stores them (0 to 32).
//
// Each curve maps the progress t of one pass (0 to 1) to the share of the way travelled:
// 0 at t = 0 and 1 at t = 1, except punch, which starts and ends at 0 and swings toward 1.
#pragma once

namespace engine::tween {

// clang-format off
enum class Ease : int {
    InQuad, OutQuad, InOutQuad,          // 0..2
    InCubic, OutCubic, InOutCubic,       // 3..5
    InQuart, OutQuart, InOutQuart,       // 6..8
    InQuint, OutQuint, InOutQuint,       // 9..11
    InSine, OutSine, InOutSine,          // 12..14
    InExpo, OutExpo, InOutExpo,          // 15..17
    InCirc, OutCirc, InOutCirc,          // 18..20
    Linear,                              // 21
    Spring,                              // 22
    InBounce, OutBounce, InOutBounce,    // 23..25
    InBack, OutBack, InOutBack,          // 26..28
    InElastic, OutElastic, InOutElastic, // 29..31
    Punch,                               // 32
};
// clang-format on

constexpr int kEaseCount = 33;
// Tweens that name no ease use this one.
constexpr Ease kDefaultEase = Ease::OutQuad;
// Overshoot of the back curves.
constexpr float kBackOvershoot = 1.70158f;

// The curve's value at t (clamped to 0..1).
float evaluate(Ease ease, float t, float overshoot = kBackOvershoot);

// A content number as a curve; false (and linear) when it is outside 0..32.
bool easeFromNumber(int number, Ease& out);

} // namespace engine::tween

namespace engine {
using tween::Ease;
}
