// Components that put one designer-set tween on their object: a move, a scale, a rotation,
// and the breathing of a button.
#pragma once
#include "engine/core/engine.h"
#include "engine/tween/tween.h"

namespace game {

enum class HelperLoop { None = 0, Loop = 1, PingPong = 2 };

// What the three tween helpers share: ease by number, loop mode, to/from, end value, timing.
class TweenHelperBase : public engine::Component {
    SALON_COMPONENT(TweenHelperBase)
public:
    int EaseType = 21;   // linear
    int loopType = 0;    // HelperLoop
    int toTransform = 0; // 0: to the end value, 1: from it
    float time = 1;
    float delay = 0;

    void awake() override;

protected:
    // One fluent tween of the object with the helper's ease, delay, loop mode and form.
    engine::tween::Tween play(engine::tween::Property property, engine::Vec3 end, uint8_t axes,
                              bool loops) const;
    bool fromForm() const { return toTransform == 1; }
};

class TweenMoveHelper : public TweenHelperBase {
    SALON_COMPONENT(TweenMoveHelper)
public:
    static inline bool playTweenForOnce = true;
    engine::Vec3 EndPoint;
    bool playOnce = false;
    bool islocal = false;

    void start() override;
    void update() override;
    void PlayTween();
    engine::Task PlayTweenForOnce();

private:
    engine::tween::Property moved() const;
};

class TweenScaleHelper : public TweenHelperBase {
    SALON_COMPONENT(TweenScaleHelper)
public:
    engine::Vec3 EndPoint;
    void onEnable() override;
    void onDisable() override;
    void PlayTween();
};

class TweenRotateHelper : public TweenHelperBase {
    SALON_COMPONENT(TweenRotateHelper)
public:
    engine::Vec3 EndingRotation;
    void start() override;
    void PlayTween();
};

// Squeezes its button slightly along one axis and back, endlessly, while shown.
class BtnAnim : public engine::Component {
    SALON_COMPONENT(BtnAnim)
public:
    engine::Vec3 scalOrg{1, 1, 1};
    int RandNum = 0; // 0: x, 1: y
    bool Stop = true;

    void start() override;
    void onEnable() override;
    void onDisable() override;
    engine::Task AnimStart();
};

} // namespace game
