// How many contacts each washing stage needs, by the saved "CharacterNumber".
#pragma once

namespace game::washing {

enum class Stage { Oil, Shampoo, ShampooVorla, Sponge, Shower, Towel };

// The contacts the stage needs for the character; numbers a row does not cover (outside
// 1 to 9, or 1 to 5 for the pump bottle) take its "other" value.
int neededContacts(Stage stage, int characterNumber);

// Only characters 1 to 7 have their own targets on the head.
constexpr int kCharacters = 7;
constexpr bool hasOwnTargets(int characterNumber) {
    return characterNumber >= 1 && characterNumber <= kCharacters;
}

const char* stageName(Stage stage);

} // namespace game::washing
