// Tweens: one fluent call animates one value of one object.
//
//   tween::moveXY(tool, {0, -2.2f}, 1.0f).ease(Ease::OutBounce).onComplete("OnComplete");
//   tween::localJump(grower, {-0.49f, 4.66f, 0}, 1, 1, 0.5f).onComplete([&] { ... });
//   tween::shake(letter, 0.4f, 1, 10, 70).ease(Ease::Linear).loops(-1, Loop::Yoyo);
//
// Contract:
// - Tweens advance in the engine's tween stage (after timed sequences, before late update),
//   by scaled time unless unscaled() is set. A tween does not advance in the frame it was
//   made in; a zero-length tween completes in the first tween stage it meets.
// - Every setting applies before the first frame; chain them in the creating call.
// - Tweens that name no ease run out-quadratic (kDefaultEase).
// - "To" tweens read their start value when their delay ends. from() reads the present value
//   in the first tween stage (before that frame is drawn, delay or not), jumps to the end
//   value and animates back to it. relative() makes the end an offset from the start.
// - loops(n) plays n passes in all (-1: endless); each restarts from the start value unless
//   the loop type is Yoyo. The ease runs backwards on a yoyo's way back.
// - A completing tween applies its final value exactly, then calls its callback, in the same
//   frame. A callback by name is sent to the target object (every component that has the
//   method); a name no component has is a content error, logged once per object and name.
// - A tween dies with its target object or component: once the target is destroyed (or
//   marked for destruction) the tween is dropped without its callback.
// - A tween on an inactive object keeps running, as delayed calls do.
// - Rotations tween the local Euler angles literally (0 to 360 is a full turn); shortest()
//   takes the shortest way instead (each angle moves at most 180 degrees).
// - Bad input: a NaN or infinite value is a content error and the tween does not start; an
//   ease number outside 0..32 is a content error and the tween runs linear.
// - Running tweens allocate nothing per frame; making one may (its callback, its slot).
// - A Tween handle is generation-checked: once its tween ended, every call on it is a no-op
//   and isPlaying() is false. Handles must not outlive their engine.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"

namespace engine::tween {

enum class Loop { Restart, Yoyo };

// Axes a tween writes; the others keep whatever the object has.
enum Axes : uint8_t { X = 1, Y = 2, Z = 4, XY = X | Y, XYZ = X | Y | Z };

enum class Property { Position, LocalPosition, LocalScale, LocalEuler };

class Tweens;

class Tween {
public:
    Tween() = default;

    Tween& ease(Ease e);
    Tween& ease(int number);   // as content stores it
    Tween& overshoot(float s); // back curves
    Tween& delay(float seconds);
    Tween& loops(int count, Loop type = Loop::Restart);
    Tween& from();
    Tween& relative();
    Tween& unscaled(bool on = true);
    Tween& snapping(bool on = true); // whole units
    Tween& shortest(bool on = true); // rotations
    Tween& onComplete(std::function<void()> fn);
    Tween& onComplete(std::string method);
    Tween& onComplete(const char* method) { return onComplete(std::string(method)); }

    bool isPlaying() const; // also while waiting out its delay
    void kill();            // stops where it is; no callback
    void complete();        // final value and callback now

    explicit operator bool() const { return isPlaying(); }

private:
    friend class Tweens;
    Tween(Tweens* s, uint32_t slot, uint32_t generation) : sys_(s), slot_(slot), gen_(generation) {}
    Tweens* sys_ = nullptr;
    uint32_t slot_ = 0, gen_ = 0;
};

// ---- transforms ------------------------------------------------------------------------

// The general form: a transform property, only the given axes.
Tween to(GameObject& target, Property property, Vec3 end, uint8_t axes, float duration);

inline Tween move(GameObject& o, Vec3 p, float d) { return to(o, Property::Position, p, XYZ, d); }
inline Tween moveXY(GameObject& o, Vec2 p, float d) { return to(o, Property::Position, p, XY, d); }
inline Tween moveX(GameObject& o, float x, float d) {
    return to(o, Property::Position, {x, 0, 0}, X, d);
}
inline Tween moveY(GameObject& o, float y, float d) {
    return to(o, Property::Position, {0, y, 0}, Y, d);
}
inline Tween localMove(GameObject& o, Vec3 p, float d) {
    return to(o, Property::LocalPosition, p, XYZ, d);
}
inline Tween localMoveXY(GameObject& o, Vec2 p, float d) {
    return to(o, Property::LocalPosition, p, XY, d);
}
inline Tween localMoveX(GameObject& o, float x, float d) {
    return to(o, Property::LocalPosition, {x, 0, 0}, X, d);
}
inline Tween localMoveY(GameObject& o, float y, float d) {
    return to(o, Property::LocalPosition, {0, y, 0}, Y, d);
}
inline Tween scale(GameObject& o, Vec3 s, float d) {
    return to(o, Property::LocalScale, s, XYZ, d);
}
inline Tween scaleXY(GameObject& o, Vec2 s, float d) {
    return to(o, Property::LocalScale, s, XY, d);
}
inline Tween scaleX(GameObject& o, float x, float d) {
    return to(o, Property::LocalScale, {x, 0, 0}, X, d);
}
inline Tween scaleY(GameObject& o, float y, float d) {
    return to(o, Property::LocalScale, {0, y, 0}, Y, d);
}
// Local Euler angles in degrees.
inline Tween rotate(GameObject& o, Vec3 euler, float d) {
    return to(o, Property::LocalEuler, euler, XYZ, d);
}
inline Tween rotateZ(GameObject& o, float degrees, float d) {
    return to(o, Property::LocalEuler, {0, 0, degrees}, Z, d);
}

// Jumps along y while travelling to the end: `count` arcs `power` high, landing on the end.
Tween jump(GameObject& o, Vec3 end, float power, int count, float duration);
Tween localJump(GameObject& o, Vec3 end, float power, int count, float duration);

// Shakes the local position in x and y around where it is: `vibrato` swings in all, each to
// the far side of the last, off the straight line by up to `randomness` degrees, never
// farther than `strength`; the amplitude fades to 0 when fadeOut is set. The last swing
// returns exactly to the start. Directions come from the engine's seeded random source.
Tween shake(GameObject& o, float duration, float strength, int vibrato = 10, float randomness = 90,
            bool snapping = false, bool fadeOut = true);

// ---- anything else ---------------------------------------------------------------------

// A value behind accessors of a component: the tween lives as long as the component.
using Getter = Vec3 (*)(Component&);
using Setter = void (*)(Component&, Vec3);
Tween accessor(Component& target, Getter get, Setter set, Vec3 end, uint8_t axes, float duration,
               const char* kind);

// A plain float from `from` to `end`, handed to `apply` every frame; lives as long as `owner`.
Tween value(GameObject& owner, float from, float end, float duration,
            std::function<void(float)> apply);
// A value read and written through functions; lives as long as `owner`.
Tween custom(GameObject& owner, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
             uint8_t axes, float duration);

// Colour alpha of any component with a `color` field (Sprite, Image, Text) or with
// color() / setColor(Color).
template <class C>
concept ColorAccessors = requires(C& c) {
    c.setColor(c.color());
};
template <class C>
concept ColorField = requires(C& c) {
    c.color.a = 0.0f;
};

template <class C>
requires ColorAccessors<C> || ColorField<C> Tween fade(C& c, float alpha, float duration) {
    return accessor(
        c,
        [](Component& t) {
            auto& cc = static_cast<C&>(t);
            if constexpr (ColorAccessors<C>)
                return Vec3(cc.color().a, 0, 0);
            else
                return Vec3(cc.color.a, 0, 0);
        },
        [](Component& t, Vec3 v) {
            auto& cc = static_cast<C&>(t);
            if constexpr (ColorAccessors<C>) {
                Color col = cc.color();
                col.a = v.x;
                cc.setColor(col);
            } else {
                cc.color.a = v.x;
            }
        },
        {alpha, 0, 0}, X, duration, "fade");
}

// Anchored position of a UI rectangle (UiRect), or anything with anchoredPosition() /
// setAnchoredPosition(Vec2).
template <class R>
requires requires(R& r) { r.setAnchoredPosition(r.anchoredPosition()); }
Tween anchorPos(R& r, Vec2 p, float duration, uint8_t axes = XY) {
    return accessor(
        r, [](Component& t) { return Vec3(static_cast<R&>(t).anchoredPosition()); },
        [](Component& t, Vec3 v) { static_cast<R&>(t).setAnchoredPosition(v.xy()); }, p, axes,
        duration, "anchorPos");
}
template <class R> Tween anchorPosX(R& r, float x, float d) { return anchorPos(r, {x, 0}, d, X); }
template <class R> Tween anchorPosY(R& r, float y, float d) { return anchorPos(r, {0, y}, d, Y); }

// ---- per target ------------------------------------------------------------------------

// Every tween of the object (and of its components), without callbacks.
void kill(GameObject& target);
// Every tween of the object jumps to its final value and calls back; an endless one ends
// where its present pass would.
void complete(GameObject& target);
bool isPlaying(const GameObject& target);

// ---- the engine's subsystem ------------------------------------------------------------

class Tweens : public System {
public:
    explicit Tweens(Engine& engine);
    ~Tweens() override;
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    void advance();         // one tween stage; the engine's hook calls it
    size_t running() const; // live tweens
    void reserve(size_t n); // room for n tweens, so that making them allocates nothing

    struct Impl; // the library's own
    Impl& impl() { return *impl_; }

private:
    friend class Tween;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine::tween
