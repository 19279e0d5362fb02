/*
 * Reads the shared handle and reports a character awaiting destruction as null.
 */
#include "game/dressup/carried_character.h"

namespace game {

engine::GameObject* carriedCharacter() {
    engine::GameObject* c = carriedCharacterHandle.get();
    return c && !c->destroyPending() ? c : nullptr;
}

} // namespace game
