// Fixture scenes for the washing scene: a hub, seven characters with their target lists, the
// seven tools, the comb's goal, the lice board, the shell's sound manager and coin keeper and
// (optionally) the ad manager. Sizes and switches are options so a test can show one fault.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "game/washing/references.h"
#include "nlohmann/json.hpp"

namespace washtest {

using game::TargetList;
using nlohmann::json;

// Where the targets of a list lie: a grid over the hair, the same for every character.
engine::Vec2 targetPosition(TargetList list, int index);
// Lists in the order the stages count them.
constexpr TargetList kCountedLists[] = {TargetList::OilMask, TargetList::ShampoDrops,
                                        TargetList::shampoBubbles, TargetList::waterDrops};

struct Options {
    int character = 1;
    int hair = 1;
    // Entries per list and character (1 to 7); missing: enough for every stage.
    std::map<std::pair<int, TargetList>, int> counts;
    bool pumpBottle = false; // ShampooDrag_vorla with Shampoo_Vorla instead of the bottle
    int boardLice = 19;      // crawling lice on the board
    int towelLice = 19;      // the towel's Lices list (its first entries are the board lice)
    int headLice = 5;        // lice on each character's head
    bool ads = true;         // an ad manager object with its adapters
    bool shell = true;       // SoundManager_Own and Economy
    bool characters = true;  // HairWashing with the seven characters
};

// The largest count any stage needs from the character's list (0 outside 1 to 7).
int enoughFor(int character, TargetList list);

json scene(const Options& o);

class WashingTest : public ::testing::Test {
protected:
    WashingTest();
    ~WashingTest() override;

    engine::Engine& eng() { return *engine_; }
    // Saves "CharacterNumber" and "HairNumber", registers the scene (and the scenes the exits
    // open) and loads it; steps one frame so every start has run.
    void load(const Options& o);
    void load(const Options& o, const json& file);
    // A new run: a fresh engine, data folder and statics.
    void restart();

    engine::GameObject& object(const std::string& path);
    template <class T> T& component(const std::string& path) {
        auto* c = object(path).getComponent<T>();
        if (!c) throw std::runtime_error(path + " has no " + T::staticTypeName());
        return *c;
    }
    game::References& hub();

    // The pointer, at world points through the scene's camera.
    void press(engine::Vec2 world);
    void moveTo(engine::Vec2 world);
    void release();
    void frames(int n = 1) { eng().stepFrames(n); }
    void seconds(float s) { eng().stepSeconds(s); }
    // Grabs the tool at its position, carries it over the points one frame each, releases it.
    void drag(const std::string& tool, const std::vector<engine::Vec2>& points,
              bool releaseAtEnd = true);
    // The target positions of a character's list, entries [from, to).
    std::vector<engine::Vec2> targets(TargetList list, int from, int to);
    // Drags, releases and waits out the bounce home.
    void sweepAndReturn(const std::string& tool, TargetList list, int from, int to);

    std::vector<std::string> contentErrors() const;
    std::vector<std::string> logLines(const std::string& containing) const;
    std::vector<std::string> sounds(const std::string& source = "") const;
    int particlePlays(const std::string& source) const;

    std::filesystem::path dataDir_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<std::pair<std::string, std::string>> soundLog_; // (source, clip or "stop")
    std::vector<std::string> particleLog_;                      // "path play"
};

} // namespace washtest
