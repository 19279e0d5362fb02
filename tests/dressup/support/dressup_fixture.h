// Fixture scenes for the dress-up controller: the scene's tabs, nine item panels with one
// coin-locked item, the popups, its own characters "1" to "7" under characterParent, a shown
// default character, the scene's lenses, lips and wigs, the three bursts and both sound
// managers; and a studio-like scene whose styled character is carried over. Switches in
// Options take pieces out, so a test can show one fault.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/draw/sprite.h"
#include "game/dressup/dressup_obj.h"
#include "services/support/ads_fixture.h"

namespace dresstest {

using nlohmann::json;

// The nine categories in tab order: the item operation, its picture list and the part.
struct Category {
    const char* operation;
    const char* list;
    const char* part; // the character's part it dresses ("" for the wigs)
};
extern const Category kCategories[9];

constexpr int kItems = 5;      // items per panel
constexpr int kLockedItem = 3; // the blush item behind a coin lock
constexpr int kLockPrice = 50;
extern const char* const kLockName; // the locked blush item's overlay (its saved key)

struct Options {
    bool defaultCharacter = true; // a shown "Bride" outside characterParent
    std::vector<std::string> own = {"1", "2", "3", "4", "5", "6", "7"}; // characterParent
    int wigAtStart = -1;     // a wig shown when the scene starts
    bool clickSounds = true; // SoundManagerObj
    bool cheer = true;       // SoundManager_Own
    bool bursts = true;      // "abc1" to "abc3"
    bool eyeShadow = true;   // "Eyes" has its child 1
    bool blush = true;       // the characters have a "Blush"
    bool ads = true;         // an ad manager in the launch (and studio) scene
    std::vector<std::string> clicks = {"click_1", "click_2", "click_3"};
};

json character(const std::string& name, const std::string& tint, const Options& o,
               bool active = true);
json scene(const Options& o);

class DressUpTest : public adtest::AdsFixture {
protected:
    DressUpTest();
    ~DressUpTest() override;

    // Loads the launch-like scene (its ad manager stays for the run), then the dress-up
    // scene under that name, and runs one frame.
    void open(const std::string& name = "DressUp", const Options& o = {});
    // Registers the fixture's build and loads only the launch-like scene.
    void registerLaunchOnly(const Options& o = {});
    // The braiding's way in: HomeBtnObj.NextBtnClick from the launch-like scene.
    void nextFromBraids(const Options& o = {});
    // The studio's way in: a "Studio" scene whose character "Carried" is kept across the load
    // and named as the carried character, then "MakeUp&DressUp".
    void carryIn(const Options& o = {});
    // A new run on the same saved data (statics cleared).
    void relaunch();
    // A new run on an empty data folder.
    void freshInstall();

    game::DressUpObj& dressUp();
    engine::GameObject& at(const std::string& path);
    engine::Sprite& sprite(const std::string& path) {
        auto* s = at(path).getComponent<engine::Sprite>();
        if (!s) throw std::runtime_error(path + " has no Sprite");
        return *s;
    }
    // A player's tap on a UI object: press and release at its centre, a frame each.
    void tap(const std::string& path);

    // Clips played on the scene's SoundManagerObj source, in order.
    std::vector<std::string> clicks() const;
    std::vector<std::string> cheers() const; // on SoundManager_Own's source
    std::vector<std::string> bursts() const; // particle effects started, by object path
    std::vector<std::string> contentErrors() const { return logLines("content error:"); }
    // Marks a fresh interstitial request: the ad manager is ready for one and the
    // placement holds a marker that a request replaces.
    void readyForInterstitial();
    bool interstitialAsked() const;

private:
    void registerBuild(const Options& o);
    std::filesystem::path dataDir_;
    std::vector<std::pair<std::string, std::string>> sounds_; // (source, clip)
};

} // namespace dresstest
