// Fixture scenes for the two mini-games: the controller with its cards or sets and places, a
// clock text, two needle animations, stars and buttons, the level shell's sound manager and
// coin bar. Options drop or change one piece so a test can show one fault. The frame loop is
// stepped explicitly from the scene's first frame (its starts), with the random source seeded.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "nlohmann/json.hpp"

namespace mgtest {

using nlohmann::json;

// The eight pair names, each twice: the standard deck in list order.
std::vector<std::string> standardDeck();

struct Shell {
    bool clock = true, needle1 = true, needle2 = true;
    bool star1 = true, star2 = true, star3 = true, next = true, reset = true;
    bool sounds = true, coins = true;
    // A button "Canvas/Rebind" that calls the controller's Time_Incre (content binding it again).
    bool rebindButton = false;
};

struct CardOptions {
    std::vector<std::string> names = standardDeck(); // card object names, in list order
    int places = 16;
    std::set<int> noCover, noCollider; // indexes into names
    Shell shell;
};

struct Piece {
    bool right = false;
    bool collider = true;
};
struct DiffOptions {
    // The sets: each a list of pieces. Default: three sets of 6, 9 and 12 with one odd piece.
    std::vector<std::vector<Piece>> sets;
    int places = 12;
    Shell shell;
    DiffOptions();
};
std::vector<Piece> setOf(int pieces, int right);

json cardScene(const CardOptions& o);
json diffScene(const DiffOptions& o);

// Where the fixture puts place i (local to the board, which sits at the origin).
engine::Vec3 placePosition(int i);
// Where card or piece i stands before it is dealt.
engine::Vec3 startPosition(int i);
// Card i's path ("Board/Cards/bow[1]") for the options' names.
std::string cardPath(const std::vector<std::string>& names, int i);

class MiniGameTest : public ::testing::Test {
protected:
    MiniGameTest();
    ~MiniGameTest() override;

    engine::Engine& eng() { return *engine_; }
    void restart(uint64_t seed); // a fresh engine, data folder and statics

    // Registers the scene as "CardMiniGame" or "DiffFindGame" (with "2.Selection" beside it)
    // and loads it: its objects wake. start() then runs its first frame.
    void loadCards(const CardOptions& o = {});
    void loadDiff(const DiffOptions& o = {});
    void start() { frames(1); } // the first frame: every start runs

    engine::GameObject& object(const std::string& path);
    template <class T> T& component(const std::string& path) {
        auto* c = object(path).getComponent<T>();
        if (!c) throw std::runtime_error(path + " has no " + T::staticTypeName());
        return *c;
    }

    void frames(int n = 1) { eng().stepFrames(n); }
    void seconds(float s) { eng().stepSeconds(s); }
    // Steps frame by frame until the condition holds (at most `limit` seconds); false if not.
    bool until(const std::function<bool()>& done, float limit = 120);

    // A finger on the object's point: press, a frame, release, a frame.
    void tap(const std::string& path);
    void press(const std::string& path);
    void release();

    float coverY(const std::string& card); // the cover's vertical scale
    float scaleOf(const std::string& path) { return object(path).transform().localScale().x; }
    bool colliderOn(const std::string& path);

    std::vector<std::string> contentErrors() const;
    std::vector<std::string> logLines(const std::string& exact) const;
    // Clips played (one-shot or play) since the last clear, in order.
    std::vector<std::string> sounds() const { return sounds_; }
    int soundsOf(const std::string& prefix) const;
    int events(const std::string& kind) const;
    void clearRecords();

    std::filesystem::path dataDir_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<std::string> sounds_;
    size_t logFrom_ = 0, eventsFrom_ = 0;
};

} // namespace mgtest
