/*
 * Gives the studio's components lookups that either deliver or raise a content error, so callers
 * can use the result without testing it. The errors are meant to be caught by the step that
 * surrounds the call. Only pictureOf answers quietly, with an empty picture. Nothing is cached:
 * the saved numbers, the pressed button and the sound manager are looked up on each call.
 */
#include "game/studio/studio_calls.h"

#include "engine/draw/sprite.h"
#include "engine/ui/ui.h"
#include "game/shell/keys.h"
#include "game/shell/sound_managers.h"
#include "game/shell/tween_helpers.h"

namespace game::studio {

using engine::contentError;

const engine::SpriteAsset& pictureAt(const std::vector<engine::SpriteAsset>& list, long long index,
                                     const char* listName) {
    // The index is passed on unchecked; engine::item does the range check and uses the list's name
    // in its error.
    return engine::item(list, index, listName);
}

void setPicture(engine::GameObject& object, const engine::SpriteAsset& picture) {
    // The Sprite wins when an object carries both. pictureOf must keep the same order, or it would
    // read back a different picture from the one set here.
    if (auto* sprite = object.getComponent<engine::Sprite>()) {
        sprite->sprite = picture;
        return;
    }
    if (auto* image = object.getComponent<engine::Image>()) {
        image->sprite = picture;
        return;
    }
    contentError(object.path() + " has no Sprite or Image to take a picture");
}

engine::SpriteAsset pictureOf(const engine::GameObject& object) {
    if (auto* sprite = object.getComponent<engine::Sprite>()) return sprite->sprite;
    if (auto* image = object.getComponent<engine::Image>()) return image->sprite;
    // An object without either component gives an empty picture, where setPicture would raise an
    // error.
    return {};
}

int pressedNumber() {
    engine::GameObject* pressed = engine::ui::selectedObject();
    if (!pressed) contentError("no pressed button to read a number from");
    int n = 0;
    // `n` counts only when the name parses: "2" gives 2, "Button2" raises the error. The range is
    // left to the list lookup that uses the number.
    if (!engine::tryParseInt(pressed->name(), n))
        contentError("pressed button \"" + pressed->name() + "\" is not named by a whole number");
    return n;
}

int savedHairNumber() { return engine::prefs().getInt(keys::HairNumber); }
int savedCharacterNumber() { return engine::prefs().getInt(keys::CharacterNumber); }

void enableMoveHelper(engine::GameObject& object, const char* what, bool on) {
    auto* helper = object.getComponent<TweenMoveHelper>();
    if (!helper)
        contentError(std::string(what) + " (" + object.path() + ") has no TweenMoveHelper");
    helper->setEnabled(on);
}

void celebrate() {
    SoundManager_Own* sound = SoundManager_Own::Instance.get();
    if (!sound) contentError("no SoundManager_Own in the scene");
    sound->Celebration_s();
}

} // namespace game::studio
