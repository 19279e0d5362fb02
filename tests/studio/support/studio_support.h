// Fixture scenes for the styling studio: the manager, the back view with the four hairstyles,
// the seven guides, brush and scissors, the brooch stage, seven front characters under one
// carried root, the colour and jewellery panels with coin locks, the sound manager and
// (optionally) the ad manager. Options switch pieces off so a test can show one fault.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "nlohmann/json.hpp"
#include "services/support/ads_fixture.h"

namespace studiotest {

using nlohmann::json;

// Guides lie on one row: point k (1..kPoints) at x = kFirstPointX + (k - 1) * kPointGap.
constexpr int kPoints = 4;
constexpr float kFirstPointX = -0.9f, kPointGap = 0.6f, kGuideY = 1.0f;
constexpr const char* kBrushGuides[] = {"LeftArrow",     "RighttArrow",  "StraightArrow",
                                        "circularArrow", "LeftToRight2", "LeftToRight3"};

struct Options {
    int character = 3;
    int hair = 2;
    bool ads = true;
    bool sound = true;          // SoundManager_Own with its source
    bool controller = true;     // MakingManager
    bool hairComponents = true; // Hair1..Hair4 on the styles
    int frontCharacters = 7;    // entries of FrontCharacters
    int pieces2 = 7, pieces3 = 3, pieces4 = 7;
    int backColors = 6;                     // entries of Style1BackColor
    int brouches = 3;                       // pictures of the brooch
    bool charVorla = true;                  // _char_vorla set
    std::vector<std::string> missingGuides; // guides left out of the scene
};

json scene(const Options& o);

// Picture names the fixture gives its lists, so tests can name what they expect.
std::string frontColor(int list, int n); // list 1..4 = Style1..4FrontColor
std::string backColor(int n);
std::string item(const std::string& list, int n); // "nose", "neck", "crown", "brooch"

class StudioTest : public adtest::AdsFixture {
protected:
    StudioTest();
    ~StudioTest() override;

    // Saves the choices, registers the studio and the scenes its exits open, loads the studio
    // and steps one frame so every start has run.
    void load(const Options& o);
    void load(const Options& o, const json& file);
    void restartRun(); // a fresh engine and statics, as a new launch

    engine::GameObject& object(const std::string& path);
    template <class T> T& component(const std::string& path) {
        auto* c = object(path).getComponent<T>();
        if (!c) throw std::runtime_error(path + " has no " + T::staticTypeName());
        return *c;
    }
    bool shown(const std::string& path) { return object(path).activeInHierarchy(); }
    std::string pictureAt(const std::string& path);

    // The world point of a guide's point k.
    static engine::Vec2 pointAt(int k) {
        return {kFirstPointX + float(k - 1) * kPointGap, kGuideY};
    }
    // Moves the tool over the given guide points one frame each (no pointer involved).
    void carry(const std::string& tool, const std::vector<int>& points);
    void carryAll(const std::string& tool) { carry(tool, {1, 2, 3, 4}); }

    // The pointer, at world points through the scene's camera.
    void press(engine::Vec2 world);
    void moveTo(engine::Vec2 world);
    void release();
    // Grabs the object at its position, moves it over the points one frame each, lets go.
    void drag(const std::string& path, const std::vector<engine::Vec2>& points,
              bool releaseAtEnd = true);
    // Clicks a UI button as the player would (it becomes the selected object).
    void clickButton(const std::string& path);
    // Calls a method by name as a binding would: a content error is logged, not thrown.
    void callOn(engine::Component& c, const std::string& method, const engine::Value& arg = {});

    void seconds(float s) { eng().stepSeconds(s); }
    std::vector<std::string> contentErrors() const { return logLines("content error:"); }
    std::vector<std::string> celebrations() const; // clips the sound manager played
    std::vector<std::string> soundLog_;            // "source clip" or "source stop"
};

} // namespace studiotest
