// Small helpers the studio's components share: guarded steps, checked references, pictures
// on Sprite or Image objects, the pressed button's number, and the shell's services (tween
// helpers, the sound manager) asked for by name so that a missing one is one log line.
#pragma once
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace game::studio {

// Runs one step; a content error in it is logged against the component and the member, and
// the caller goes on with its next step.
template <class F> void step(engine::Component& self, const char* member, F&& fn) {
    self.engine().guarded(&self, member, std::forward<F>(fn));
}

// The referenced object or component, or a content error naming the field.
template <class T> T& need(const engine::Ref<T>& ref, const char* field) {
    T* p = ref.get();
    if (!p) engine::contentError(std::string(field) + " is not set or is gone");
    return *p;
}

// list[index], or a content error naming the list.
const engine::SpriteAsset& pictureAt(const std::vector<engine::SpriteAsset>& list, long long index,
                                     const char* listName);

// The picture of the object's Sprite, or of its Image when it has no Sprite.
void setPicture(engine::GameObject& object, const engine::SpriteAsset& picture);
engine::SpriteAsset pictureOf(const engine::GameObject& object);

// The pressed button's name read as a decimal number: the choice buttons are named "0", "1"...
int pressedNumber();

// Saved choices of the salon line.
int savedHairNumber();
int savedCharacterNumber();

// Switches on the object's TweenMoveHelper (or off), which slides it in once.
void enableMoveHelper(engine::GameObject& object, const char* what, bool on = true);

// SoundManager_Own.Celebration_s; a scene without the manager is a content error.
void celebrate();

} // namespace game::studio
