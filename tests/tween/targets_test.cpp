// The engine's own sprites, UI images and UI rectangles as tween targets.
#include <gtest/gtest.h>

#include "engine/draw/sprite.h"
#include "engine/ui/ui.h"
#include "tween/support/fixture.h"

using namespace tweentest;
using engine::Ease;
namespace tween = engine::tween;

namespace {

TEST_F(TweenTest, SpritesAndImagesFadeAndRectanglesMoveByAnchor) {
    auto& canvasObject = make("Canvas");
    canvasObject.addComponent<engine::Canvas>();
    auto& letter = make("Letter", &canvasObject);
    auto& rect = letter.addComponent<engine::UiRect>();
    auto& image = letter.addComponent<engine::Image>();
    auto& world = make("Tool");
    auto& sprite = world.addComponent<engine::Sprite>();
    image.color.a = 0;
    sprite.color = {0.5f, 0.5f, 0.5f, 1};
    rect.setAnchoredPosition({-40, 149});

    // The three tweens run at once on separate targets. The fades end at 0.3 s and 0.5 s, so after
    // 0.75 s both alphas must equal their end values exactly.
    tween::fade(image, 1, 0.3f).ease(Ease::Linear);
    tween::fade(sprite, 0, 0.5f).ease(Ease::Linear);
    tween::anchorPosY(rect, 209, 1.5f).ease(Ease::Linear).loops(-1, tween::Loop::Yoyo);
    // Half of a 1.5 s pass: 149 + 60 * 0.5 = 179.
    seconds(0.75f);
    EXPECT_EQ(image.color.a, 1);
    EXPECT_EQ(sprite.color.a, 0);
    EXPECT_FLOAT_EQ(sprite.color.r, 0.5f);
    EXPECT_NEAR(rect.anchoredPosition().y, 179, 0.05f);
    EXPECT_FLOAT_EQ(rect.anchoredPosition().x, -40) << "one axis only";
    seconds(1.5f); // on the way back
    // 2.25 s in all is 1.5 passes, so the rectangle is halfway down again: 209 - 30 = 179.
    EXPECT_NEAR(rect.anchoredPosition().y, 179, 0.05f);
    EXPECT_TRUE(tween::isPlaying(letter));

    // Both fades are over by now, so isPlaying(letter) turns false through the anchor tween alone.
    engine::destroy(rect); // the anchor tween dies with its rectangle, not with the object
    frames(2);
    EXPECT_FALSE(tween::isPlaying(letter));
    EXPECT_TRUE(contentErrors().empty());
}

} // namespace
