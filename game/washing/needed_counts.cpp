/*
 * Looks up a stage's contact count and log name in one constant table. Both functions find their
 * row through rowOf, and the count then comes from the character's own column or the row's
 * fallback.
 */
#include "game/washing/needed_counts.h"

namespace game::washing {

namespace {

struct Row {
    Stage stage;
    const char* name;
    // Must not exceed the nine columns. Columns past it are filler and are not read: ShampooVorla
    // for character 6 gives 30, not the 0 in the table.
    int covered;        // characters 1..covered have their own value
    int byCharacter[9]; // characters 1 to 9
    int other;
};

// clang-format off
constexpr Row kNeeded[] = {
    {Stage::Oil,          "oil",     9, {64, 56, 40, 45, 63, 64, 64, 63, 63}, 64},
    {Stage::Shampoo,      "shampoo", 9, {30, 22, 22, 40, 18, 30, 30, 18, 18}, 30},
    {Stage::ShampooVorla, "shampoo", 5, {30, 22, 22, 40, 18,  0,  0,  0,  0}, 30},
    {Stage::Sponge,       "sponge",  9, {62, 90, 50, 79, 61, 62, 62, 61, 61}, 62},
    {Stage::Shower,       "shower",  9, {67, 90, 50, 79, 61, 67, 67, 61, 61}, 67},
    {Stage::Towel,        "towel",   9, {30, 34, 21, 35, 21, 30, 30, 21, 21}, 30},
};
// clang-format on

const Row& rowOf(Stage stage) {
    // Matched by stage, so the rows may stand in any order. A stage without a row gets the first
    // one, so the reference is valid in every case.
    for (const Row& r : kNeeded)
        if (r.stage == stage) return r;
    return kNeeded[0];
}

} // namespace

int neededContacts(Stage stage, int characterNumber) {
    const Row& r = rowOf(stage);
    // Characters count from 1 and columns from 0: Towel for character 4 reads column 3, which is
    // 35, while character 10 gets 30.
    if (characterNumber >= 1 && characterNumber <= r.covered)
        return r.byCharacter[characterNumber - 1];
    return r.other;
}

const char* stageName(Stage stage) { return rowOf(stage).name; }

} // namespace game::washing
