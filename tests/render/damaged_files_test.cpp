// Every kind of file the game reads, damaged three ways (cut short, bytes flipped, emptied):
// each gives one log line that names the file, and the game goes on with what it had.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/assets/catalogue.h"
#include "engine/assets/font.h"
#include "engine/audio/clip.h"
#include "engine/audio/output.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/scenes.h"
#include "engine/draw/animation.h"
#include "engine/draw/drawlist.h"
#include "game/services/ads/ads_manager.h"
#include "game/services/ads/ads_remote_settings.h"
#include "game/services/services_settings.h"
#include "game/shell/mainmenu.h"
#include "nlohmann/json.hpp"
#include "platform/ads/ad_fill.h"
#include "platform/platform.h"
#include "platform/remote_config.h"
#include "render/render_support.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The good copies come straight from the game's own content and are only read; every damaged copy
// is written under a temporary folder.
const fs::path kSource = fs::path(SALON_TEST_DIR).parent_path();
const fs::path kContent = kSource / "content";
const std::string kFixtureManifest = std::string(RENDER_FIXTURE_ASSETS) + "/manifest.json";

// A file that cannot be opened gives an empty string, which the size check in the test turns into
// a failure.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// apply takes its text by value, so one good copy serves all the damages. Cutting keeps three
// tenths: 300 bytes become 90.
struct Damage {
    const char* name;
    std::function<std::string(std::string)> apply;
};

// Flipped bytes land a third and two thirds in: inside a JSON text they make it unreadable
// (a byte over 0x7f is not UTF-8 there), inside a binary file they break a checksum or a
// structure the file's own checks cover.
const Damage kDamages[] = {
    {"cut short", [](std::string s) { return s.substr(0, s.size() * 3 / 10); }},
    {"bytes flipped",
     [](std::string s) {
         // Needs a text that is not empty. For 300 bytes it inverts bytes 100 and 200; an 'a',
         // 0x61, turns into 0x9e.
         for (size_t at : {s.size() / 3, s.size() * 2 / 3})
             s[at] = static_cast<char>(s[at] ^ 0xff);
         return s;
     }},
    {"empty", [](std::string) { return std::string(); }},
};

// A kind of file: where a good copy comes from, where the game looks for it (under a fresh
// content folder, or the data folder for the store) and what reads it.
struct Kind {
    // goodBytes picks out "store" and "atlas page" by this text, so renaming either means changing
    // it there too.
    const char* name;
    // Empty for the two kinds whose good copy goodBytes makes or finds by itself.
    fs::path good;
    // Joined to the test's root folder to place the damaged copy; its last part is the file name
    // that the log line has to contain.
    std::string place; // "content/..." or "data/..."
    // Must make the game read the file, and may check what is left standing afterwards. The log is
    // counted after it returns.
    std::function<void(const fs::path& content, const fs::path& data)> read;
};

engine::Engine::Config configFor(const fs::path& content, const fs::path& data) {
    engine::Engine::Config c;
    c.contentDir = content.string();
    c.dataDir = data.string();
    return c;
}

// Registered from memory, so this scene loads although the fresh content folder holds nothing but
// the damaged file.
const json kStart = json::parse(R"({"objects": [{"name": "Stays"}]})");

// All readers run in one process, one after another and once per damage. A reader that uses shared
// state, such as the catalogue, the platform or the animation registry, has to reset it, or a
// result left from one damage would hide the next.
std::vector<Kind> kinds() {
    return {
        {"scene", kContent / "scenes/menu.json", "content/scenes/Damaged.json",
         [](const fs::path& content, const fs::path& data) {
             // Start is loaded from memory and Damaged is then asked for from disk. Two steps
             // leave room for the change of scene to be tried and fail, after which the old scene
             // and its object must still be there.
             engine::Engine e(configFor(content, data));
             e.scenes().registerScene("Start", kStart);
             e.scenes().setCatalogue({"Start", "Damaged"});
             e.scenes().loadNow("Start");
             e.scenes().load("Damaged");
             e.step(0.1f);
             e.step(0.1f);
             EXPECT_EQ(e.scenes().activeName(), "Start");
             EXPECT_NE(e.find("Stays"), nullptr);
         }},
        {"prefab", kContent / "prefabs/menu_home_button.json", "content/prefabs/damaged.json",
         [](const fs::path& content, const fs::path& data) {
             // One object needs the damaged prefab and the other does not. Only the first may
             // suffer, so the scene as a whole still loads.
             engine::Engine e(configFor(content, data));
             e.scenes().registerScene("Uses", json::parse(R"({"objects": [
                 {"name": "Stays"}, {"prefab": "damaged", "name": "Button"}]})"));
             e.scenes().setCatalogue({"Uses"});
             e.scenes().loadNow("Uses");
             e.step(0.1f);
             EXPECT_NE(e.find("Stays"), nullptr);
         }},
        {"build catalogue", kContent / "build.json", "content/build.json",
         [](const fs::path& content, const fs::path& data) {
             // Nothing but the constructor runs here, so making the engine is what reads the
             // catalogue and logs the failure.
             engine::Engine e(configFor(content, data));
             EXPECT_TRUE(e.scenes().catalogue().empty());
         }},
        {"animation", kContent / "animations/character_react.json",
         "content/animations/damaged.json",
         [](const fs::path& content, const fs::path& data) {
             // The same controller name is used for every damage, so without this the second and
             // third damage would not be read and would log nothing.
             engine::anim::clearRegistered(); // controllers are read once a run
             engine::Engine e(configFor(content, data));
             e.scenes().registerScene("Moves", json::parse(R"({"objects": [{"name": "Dancer",
                 "components": [{"type": "Animation", "controller": "damaged"}]}]})"));
             e.scenes().setCatalogue({"Moves"});
             e.scenes().loadNow("Moves");
             // Several frames run with the broken controller, yet the test allows one line, so the
             // failure must not be logged on each frame.
             for (int i = 0; i < 3; ++i)
                 e.step(0.1f);
         }},
        {"asset manifest", kFixtureManifest, "content/manifest.json",
         [](const fs::path& content, const fs::path&) {
             engine::assets::Catalogue c;
             EXPECT_FALSE(c.load((content / "manifest.json").string()));
         }},
        {"atlas page", "", "content/page.png",
         [](const fs::path& content, const fs::path&) {
             // The fixture supplies a valid page description and only its path is changed, so the
             // picture file is the one thing wrong.
             engine::assets::Catalogue fixture;
             ASSERT_TRUE(fixture.load(kFixtureManifest));
             auto page = fixture.pages()[0];
             page.path = (content / "page.png").string();
             auto& cat = engine::assets::catalogue();
             cat.clear();
             cat.setPages({page});
             auto& tex = rtest::frame().renderer().textures();
             // Textures already held are dropped first, so that the render has to read the damaged
             // page.
             tex.release();
             auto list = rtest::listOn({0, 0, 0, 1});
             list.quads.push_back(rtest::rect(0, 0, 50, 50, {1, 1, 1, 1}, 0));
             rtest::render(list);
             rtest::render(list); // a page that failed is not read again
             // Released again before the catalogue is emptied, so that no later test draws with
             // what this page left behind.
             tex.release();
             cat.clear();
         }},
        {"sound clip", fs::path(SALON_TEST_DIR) / "render/fixtures/beep.ogg", "content/beep.ogg",
         [](const fs::path& content, const fs::path&) {
             // The headless output's reading of a clip, which logs what the device would.
             engine::assets::Catalogue& cat = engine::assets::catalogue();
             cat.clear();
             cat.addClip({"beep", (content / "beep.ogg").string()});
             // A new recorder for each damage, so an answer kept from the one before cannot stand
             // in for this file. The second question below must add no line.
             engine::audio::Recorder recorder;
             EXPECT_EQ(recorder.clipSeconds("beep"), 0.0);
             EXPECT_EQ(recorder.clipSeconds("beep"), 0.0); // once
             cat.clear();
         }},
        {"font", kContent / "fonts/ComicNeue-Bold.otf", "content/font.otf",
         [](const fs::path& content, const fs::path&) {
             engine::assets::Font f;
             // A false result does not mean there is no font: loaded() is still true, so text can
             // be drawn after a failed load.
             EXPECT_FALSE(f.load((content / "font.otf").string(), 24));
             EXPECT_TRUE(f.loaded()) << "the built-in font stands in";
         }},
        {"store", "", "data/prefs.json",
         [](const fs::path&, const fs::path& data) {
             // The constructor reads the damaged store and starts empty. The write that follows
             // must succeed without a second line naming the file.
             engine::Prefs p(data.string());
             EXPECT_TRUE(p.values().empty());
             p.setInt("TotalCoins", 5);
             EXPECT_TRUE(p.flush()) << "a new store is written beside the one set aside";
         }},
        {"ad fill table", kContent / "settings/ad_fill.json", "content/settings/ad_fill.json",
         [](const fs::path& content, const fs::path&) {
             platform::ads::FillTable t;
             // The load gives nothing to check here, so the proof is the log line that the test
             // counts, and that the call returns.
             t.loadFile((content / "settings/ad_fill.json").string());
         }},
        {"remote configuration settings", kContent / "settings/remote_config.json",
         "content/settings/remote_config.json",
         [](const fs::path& content, const fs::path& data) {
             // Unreadable settings must still give an object, so callers have something to ask for
             // values.
             auto rc = platform::makeRemoteConfig(
                 (content / "settings/remote_config.json").string(), data.string());
             EXPECT_NE(rc, nullptr);
         }},
        {"services settings", kContent / "settings/services.json", "content/settings/services.json",
         [](const fs::path& content, const fs::path&) {
             const auto s =
                 game::ServicesSettings::read((content / "settings/services.json").string(), "");
             EXPECT_FALSE(s.shareSubFolder.empty()) << "the built-in values stay";
         }},
        {"packaged ad settings", kContent / "settings/RemoteSettings.json",
         "content/settings/RemoteSettings.json",
         [](const fs::path& content, const fs::path& data) {
             engine::Engine e(configFor(content, data));
             platform::configure({content.string(), data.string(), true});
             // The settings are kept for the whole process, so they are dropped first to make
             // Initialize read this folder, and dropped again afterwards.
             game::AdsRemoteSettings::Reset();
             game::AdsRemoteSettings::Initialize();
             // Neither the damaged file nor the empty data folder can supply this number, so it
             // has to come from the built-in values.
             EXPECT_GT(game::AdsRemoteSettings::Instance().AdmobPings, 0);
             game::AdsRemoteSettings::Reset();
             platform::reset();
         }},
        {"mediation settings", kContent / "settings/mediation.json",
         "content/settings/mediation.json",
         [](const fs::path& content, const fs::path& data) {
             engine::Engine e(configFor(content, data));
             // The platform must point at the damaged folder before the key is asked for, and is
             // reset afterwards for the kinds that follow.
             platform::configure({content.string(), data.string(), true});
             EXPECT_EQ(game::AdsManager::MaxSdkKey(), "");
             platform::reset();
         }},
        {"store links", kContent / "settings/store.json", "content/settings/store.json",
         [](const fs::path& content, const fs::path& data) {
             engine::Engine e(configFor(content, data));
             std::string why;
             // The reason is handed back rather than logged, so the next line logs it. It has to
             // name the settings file itself for the test to count it.
             EXPECT_EQ(game::MainmenuObj::developerId(&why), "");
             engine::log::warn("content error: MoreGames_Click: " + why); // as the button logs
         }},
    };
}

class DamagedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folders.
        root = fs::temp_directory_path() / ("salon_damaged_" + std::to_string(::getpid()));
        // The failures are intended, so their lines are kept for counting but not echoed.
        engine::log::setEcho(false);
    }
    // Runs even when an ASSERT leaves the test early, so no folder stays behind.
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

// A store file as the game writes it, and a page as the art pipeline writes it.
std::string goodBytes(const Kind& k, const fs::path& scratch) {
    if (std::string(k.name) == "store") {
        fs::create_directories(scratch);
        engine::Prefs p(scratch.string());
        p.setInt("TotalCoins", 120);
        p.setInt("PrivacyPolicy", 1);
        p.setString("AdsSettings_Key", R"({"AdmobPings": 600})");
        // The values must be on disk before the file is read back as the good copy.
        EXPECT_TRUE(p.flush());
        return readAll(scratch / engine::Prefs::kFileName);
    }
    if (std::string(k.name) == "atlas page") {
        engine::assets::Catalogue fixture;
        EXPECT_TRUE(fixture.load(kFixtureManifest));
        // The same first page whose description the atlas reader borrows, so undamaged bytes would
        // suit it.
        return readAll(fixture.pages()[0].path);
    }
    return readAll(k.good);
}

TEST_F(DamagedFiles, EachKindGivesOneLineNamingTheFileAndTheGameGoesOn) {
    for (const Kind& kind : kinds()) {
        const std::string good = goodBytes(kind, root / "scratch");
        // Guards against a good copy that is missing. It also gives the damages something to work
        // on: with 21 bytes the cut keeps 6 and the flips hit bytes 7 and 14.
        ASSERT_GT(good.size(), 20u) << kind.name;
        const std::string fileName = fs::path(kind.place).filename().string();
        for (const Damage& damage : kDamages) {
            SCOPED_TRACE(std::string(kind.name) + ", " + damage.name);
            // Both folders are rebuilt for every damage, so neither a store set aside nor a newly
            // written one reaches the next round.
            fs::remove_all(root / "content");
            fs::remove_all(root / "data");
            fs::create_directories(root / "content");
            fs::create_directories(root / "data");
            const fs::path file = root / kind.place;
            fs::create_directories(file.parent_path());
            {
                // The inner block closes the stream, so all bytes are on disk before the reader
                // opens the file.
                std::ofstream out(file, std::ios::binary);
                out << damage.apply(good);
            }
            // Cleared right before the read, so lines from making the good copy or from earlier
            // rounds are not counted.
            engine::log::clear();
            kind.read(root / "content", root / "data");
            std::vector<std::string> naming;
            // Only lines with the file's name count. Others are allowed, for example about an
            // object that could not be built as a result.
            for (const std::string& line : engine::log::since(0))
                if (line.find(fileName) != std::string::npos) naming.push_back(line);
            EXPECT_EQ(naming.size(), 1u) << ::testing::PrintToString(engine::log::since(0));
            for (const std::string& line : naming)
                EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        }
    }
    engine::log::clear();
}

} // namespace
