// A bare engine stepped by hand, and small components that tweens act on.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/tween/tween.h"

namespace tweentest {

constexpr float kFrame = 1.0f / 60.0f;

// Counts its "OnComplete" calls and notes what the object looked like then.
class TweenReceiver : public engine::Component {
    SALON_COMPONENT(TweenReceiver)
public:
    int calls = 0;
    engine::Vec3 seenPosition;
    long long seenFrame = -1;
    void OnComplete();
};

// Something with a colour, as sprites and UI images have.
class TweenPaint : public engine::Component {
    SALON_COMPONENT(TweenPaint)
public:
    engine::Color color() const { return color_; }
    void setColor(engine::Color c) { color_ = c; }

private:
    engine::Color color_;
};

// A colour as a plain field, as Sprite and Image carry it.
class TweenTint : public engine::Component {
    SALON_COMPONENT(TweenTint)
public:
    engine::Color color{1, 1, 1, 1};
};

// Something with an anchored position, as UI rectangles have.
class TweenPanel : public engine::Component {
    SALON_COMPONENT(TweenPanel)
public:
    engine::Vec2 anchoredPosition() const { return pos_; }
    void setAnchoredPosition(engine::Vec2 p) { pos_ = p; }

private:
    engine::Vec2 pos_;
};

// Notes the object's x in update and in late update of every frame.
class TweenFrameProbe : public engine::Component {
    SALON_COMPONENT(TweenFrameProbe)
public:
    std::vector<float> inUpdate, inLate;
    void update() override { inUpdate.push_back(transform().localPosition().x); }
    void lateUpdate() override { inLate.push_back(transform().localPosition().x); }
};

class TweenTest : public ::testing::Test {
protected:
    TweenTest();
    ~TweenTest() override;

    engine::Engine& eng() { return *engine_; }
    engine::GameObject& make(const std::string& name, engine::GameObject* parent = nullptr) {
        return engine_->createObject(name, parent);
    }
    void frames(int n) { engine_->stepFrames(n, kFrame); }
    void seconds(float s) { engine_->stepSeconds(s, kFrame); }
    size_t running() { return engine_->system<engine::tween::Tweens>().running(); }
    static std::vector<std::string> contentErrors();

    std::unique_ptr<engine::Engine> engine_;
};

} // namespace tweentest
