// The content validator: loads every scene of build.json headless with the built asset
// catalogue, plays each for a moment as the game would, and lists what is wrong with the
// content, one line per problem, naming the file and JSON path, or the scene, object,
// component and field:
//   - content errors (while building a scene or while it runs), missing sprites and sounds;
//   - buttons whose name a choice handler reads as a number but which are not decimal;
//   - washing target lists shorter than the washing needs, lice lists of unequal length,
//     fewer than 19 lice on the towel's list or on the close-up board;
//   - a washing `characters` list without an entry for a number the selection can store;
//   - dress-up item buttons not named by the index they pass, or passing one outside the
//     category's list;
//   - catalogue scenes missing, without a file, or at the wrong build position;
//   - a screen that takes more than the allowed draw calls;
//   - a level screen whose controller moves coins without a coin bar (CoinsHandlerObj);
//   - a boy style whose stored number opens a character not marked as a boy in
//     settings/characters.json;
//   - a washing target whose centre lies outside its character's hair outline
//     (settings/characters.json);
//   - a list indexed by a saved number (characters 1 to 7, hairstyles, braids) or by an item
//     button (colours, jewellery, brooches, decorations, levels, braids) short of its range,
//     or with an unset entry in it; a scene showing a character without all seven; a card
//     game without its sixteen cards;
//   - a text that shows its own scene's name.
#pragma once
#include <string>
#include <vector>

namespace salon::validate {

struct Options {
    std::string contentDir;    // holds build.json, scenes/, prefabs/
    std::string manifestPath;  // the built asset manifest; empty: the build's own
    int maxDrawCalls = 19;     // the budget: under 20 draw calls a frame
    float secondsPerScene = 1; // how long each scene runs before it is measured again
    // When set: each scene's first frame and its busiest moment (every burst it holds set
    // off, the frame with the most pictures kept) as NN_scene_1_first.png and
    // NN_scene_2_busiest.png, NN its build position. The scenes then run at least 1 s.
    std::string screensDir;
};

struct Screen {
    std::string scene;
    int drawCalls = -1; // -1: not measured (no file, or no GL context)
};

struct Report {
    std::vector<std::string> problems;
    std::vector<Screen> screens;
    std::string setupError; // a reason the check could not run at all
};

Report run(const Options& options);

} // namespace salon::validate
