// Fixture scenes for the level line: the map, the hair cutting level and the spa level, each
// with the level sound manager and coin bar, built small so a test can break one piece.
// The fixture runs a fresh engine and platform per case (AdsFixture), logs every sound and
// particle request, and drives the pointer at world points through the scene's camera.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "nlohmann/json.hpp"
#include "services/support/ads_fixture.h"

namespace levelstest {

using nlohmann::json;

// ---- scene pieces -------------------------------------------------------------------------

json soundManager(); // "Sound": SoundManagerObj with clicks, completions and the coin clips
json coinBar();      // "Bar": CoinsHandlerObj over a text, with its popup "NeedCoins"

// The map: level buttons "Level1".."Level4" (Level4 locked by the overlay "MapLvl4Lock"),
// `footprints` hidden footprints "Foot0".., the cover "Cover", four decorations, the mini-game
// buttons, the confirm popup "Confirm", the too-few-coins popup "Broke", the backdrop "Dim",
// and a page viewer "Viewer" over pages "Page0".."Page3" with arrows "Next" and "Prev".
struct MapOptions {
    int footprints = 11;
    bool decorations = true;
    bool viewer = true;
    bool soundManager = true;
    bool coinBar = true;
    bool listLock = true; // the overlay is in On_Coins_Lock
};
json mapScene(const MapOptions& o = {});

// The hair cutting level: six groups of three lengths (or fewer), "StaticHair", the three
// tools at their homes, the controller "Level", the winking eye and the Next button.
struct CuttingOptions {
    int lengths = 3;           // lengths of the group "LHair2"
    int straightPictures = 3;  // entries of R_Hairs2 on "RHairs2"
    bool scissorTip = true;    // the scissors' child 0
    bool growerHandler = true; // "RHairs3" carries MianHairHandler
    bool coinBar = true;
    std::string startLength = "0"; // the length each group shows at start ("0".."2")
};
json cuttingScene(const CuttingOptions& o = {});
// Where a group's shown length lies (its contact's centre), world units.
engine::Vec2 groupPoint(const std::string& group);
engine::Vec2 staticHairPoint();
engine::Vec2 toolHome(const std::string& tool);
// The tip's offset from the tool's position: drop the tool at target - tipOffset.
engine::Vec2 tipOffset();

// The spa level: the three tools off their working place, their buttons, the hair area, the
// bubble template, the hair layers and the reaction objects.
struct SpaOptions {
    bool bubbleTemplate = true;
    bool showerCollider = true;
    bool coinBar = true;
};
json spaScene(const SpaOptions& o = {});
constexpr engine::Vec2 kHairCentre{0, 3.2f};

// ---- the fixture --------------------------------------------------------------------------

class LevelsTest : public adtest::AdsFixture {
protected:
    LevelsTest();
    ~LevelsTest() override;

    // Registers the scene as `name` with the scenes it may open, loads it and steps a frame.
    void open(const std::string& name, const json& scene);

    engine::GameObject& at(const std::string& path);
    template <class T> T& comp(const std::string& path) {
        auto* c = at(path).getComponent<T>();
        if (!c) throw std::runtime_error(path + " has no " + T::staticTypeName());
        return *c;
    }

    // The pointer at world points through the scene's camera, applied at the next frame.
    void press(engine::Vec2 world);
    void moveTo(engine::Vec2 world);
    void release();
    // Presses at `from`, moves in `steps` equal moves (one a frame) to `to`, optionally lets go.
    void carry(engine::Vec2 from, engine::Vec2 to, int steps, bool letGo = true);
    // A button click as the pointer makes it (it becomes the selected object).
    void clickButton(const std::string& path);

    std::string scene() const;
    int coins() const;
    std::vector<std::string> contentErrors() const { return logLines("content error"); }
    // Sound requests since the last clear: "source clip" or "source stop".
    std::vector<std::string> sounds(const std::string& source = "") const;
    std::vector<std::string> particleLog_;
    std::vector<std::string> soundLog_;
};

} // namespace levelstest
