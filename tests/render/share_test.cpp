// Screenshot shares end to end: a fixture with a red corner drawn by the real renderer, read
// back at the end of its frame, written as PNG on a worker and shared; the stamp, the share's
// fields, a failed write, a press during a share, and a bad sub-folder setting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/draw/fill.h"
#include "game/services/ads/test_ad_calls.h"
#include "game/services/screenshot_share.h"
#include "nlohmann/json.hpp"
#include "platform/events.h"
#include "platform/picture.h"
#include "platform/platform.h"
#include "render_support.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the PNG bytes unchanged. A file that cannot be opened gives an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

json rect(json fields) {
    fields["type"] = "UiRect";
    return fields;
}

// White screen, a red 40 x 40 square in the top-left corner; the share pieces beside it.
json fixture() {
    // UI y points up, so anchors and pivot at (0, 1) pin the square's own top-left corner to that
    // of the canvas.
    json corner = {{"name", "Corner"},
                   {"components",
                    {rect({{"anchorMin", {0, 1}},
                           {"anchorMax", {0, 1}},
                           {"pivot", {0, 1}},
                           {"size", {40, 40}}}),
                     {{"type", "Image"}, {"color", {1, 0, 0, 1}}}}}};
    // Anchors from (0, 0) to (1, 1) with no extra size stretch the image over the whole canvas. It
    // comes before the corner among the children, so the red is painted over the white.
    json bg = {{"name", "Bg"},
               {"components",
                {rect({{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}}),
                 {{"type", "Image"}, {"color", {1, 1, 1, 1}}}}}};
    // Tests find "Sharer" and "Tester" by these names, and the text set on "Ads" is what a share
    // from "Sharer" must carry.
    return {
        {"objects",
         {{{"name", "Ads"}, {"components", {{{"type", "AdsManager"}, {"textToShare", "Look!"}}}}},
          {{"name", "Sharer"},
           {"components", {{{"type", "GeneralScript"}}, {{"type", "ShareScreenScript_LR"}}}}},
          {{"name", "Tester"}, {"components", {{{"type", "TestAdCalls"}}}}},
          {{"name", "Canvas"},
           {"components", {{{"type", "Canvas"}, {"referenceResolution", {rtest::kW, rtest::kH}}}}},
           {"children", {bg, corner}}}}}};
}

// Gives each test its own data folder and a real engine on it. start() is separate from the
// constructor so that a test can first put a settings file in the folder. After that a test
// presses, runs frames() and reads the outcome from shares(), the log and the disk.
class Share : public ::testing::Test {
protected:
    Share() {
        engine::log::setEcho(false);
        engine::log::clear();
        // Process id and test name keep tests that run side by side out of each other's folders.
        data_ = fs::temp_directory_path() /
                ("salon_share_" + std::to_string(::getpid()) + "_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(data_);
        fs::create_directories(data_);
    }
    ~Share() override {
        // The engine goes first, while the platform and the folder it uses are still there.
        engine_.reset();
        platform::reset();
        fs::remove_all(data_);
    }
    void start() {
        platform::reset();
        // shares() reads the events from the beginning, so any left by an earlier test would be
        // counted.
        platform::events::clear();
        engine::Engine::Config config;
        config.dataDir = data_.string();
        config.contentDir = std::string(SALON_SOURCE_DIR) + "/content";
        config.screenWidth = rtest::kW;
        config.screenHeight = rtest::kH;
        engine_ = std::make_unique<engine::Engine>(config);
        // A fixed clock makes the file name predictable. tm_year counts from 1900 and tm_mon from
        // 0, so month 2 appears in the name as 3.
        std::tm t{};
        t.tm_year = 2024 - 1900;
        t.tm_mon = 2;
        t.tm_mday = 7;
        t.tm_hour = 9;
        t.tm_min = 5;
        t.tm_sec = 2;
        platform::device().setLocalTime(t);
        // The host's part: each frame drawn, captures read from it.
        platform::setFrameReader([this](std::vector<uint8_t>& rgba, int& w, int& h) {
            // Runs when a capture is served: it draws the engine's current state and reads it
            // back. An empty string means success, any other is the error text.
            engine::draw::DrawList list;
            engine::draw::fill(*engine_, list);
            rtest::frame().render(list);
            return rtest::frame().capture(rgba, w, h) ? std::string() : std::string("no frame");
        });
        engine_->scenes().registerScene("Fixture", fixture());
        engine_->scenes().setCatalogue({"Fixture"});
        engine_->scenes().loadNow("Fixture");
        frames(1);
    }
    // Captures are served after the step, so a picture shows the state at the end of its frame. A
    // share cannot finish without this loop, since nothing else here serves them.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine_->step(1.0f / 60);
            if (platform::captureWanted()) platform::serveCaptures();
        }
    }
    void pressShare() {
        engine_->find("Sharer")->getComponent<game::ShareScreenScript_LR>()->ShareScreenShot();
    }
    std::vector<json> shares() const {
        std::vector<json> out;
        for (auto& e : platform::events::since(0))
            if (e["kind"] == "share") out.push_back(e);
        return out;
    }
    game::GeneralScript& general() {
        return *engine_->find("Sharer")->getComponent<game::GeneralScript>();
    }
    // Where a share from "Sharer" lands under the fixed clock: year 2024, month 3, day 7, then 9,
    // 5 and 2, with no zeros put in front.
    fs::path stamped() const { return data_ / "SharedPictures" / "TempImages202437_952.png"; }

    fs::path data_;
    std::unique_ptr<engine::Engine> engine_;
};

TEST(ShareStamp, DigitsWithoutLeadingZeros) {
    std::tm t{};
    // Year 124 is 2024 and month 2 is written as 3, giving 2024, 3, 7, then 9, 5, 2. The second
    // time has two digits in each field, so nothing is shortened.
    t.tm_year = 124, t.tm_mon = 2, t.tm_mday = 7, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 2;
    EXPECT_EQ(game::ShareStamp(t), "202437_952");
    t.tm_mon = 11, t.tm_mday = 31, t.tm_hour = 23, t.tm_min = 59, t.tm_sec = 59;
    EXPECT_EQ(game::ShareStamp(t), "20241231_235959");
}

TEST_F(Share, TheSharedPictureIsTheScreenRightWayUpAndTheShareNamesIt) {
    start();
    pressShare();
    // The press only starts the share; the capture, the write and the share event come while these
    // frames run.
    frames(4);
    auto s = shares();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]["file"], stamped().string());
    EXPECT_EQ(s[0]["text"], "Look!");
    EXPECT_EQ(s[0]["subject"], "");
    EXPECT_EQ(general().fileNameByDate, "202437_952");
    EXPECT_EQ(general().imageFinalPath, stamped().string());
    ASSERT_TRUE(general().textureToSave && general().textureToSave->picture.ok());
    // The file itself is decoded, so the checks cover what was written and not just the picture in
    // memory.
    const std::string bytes = readAll(stamped());
    auto png =
        platform::decodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(png.ok()) << png.info.error;
    EXPECT_EQ(png.info.width, rtest::kW);
    EXPECT_EQ(png.info.height, rtest::kH);
    // Rows run from the top, four bytes per pixel; alpha is left out. GL reads rows from the
    // bottom, so without a flip the red would turn up at (10, 190).
    auto at = [&](int x, int y) {
        const uint8_t* p = &png.rgba[(static_cast<size_t>(y) * png.info.width + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(10, 10), rtest::kRed) << "top left is the red corner";
    EXPECT_EQ(at(10, 190), rtest::kWhite) << "bottom left is not";
    EXPECT_EQ(at(190, 10), rtest::kWhite);
    // The picture is first made under the .part name, and none may remain after a good write.
    EXPECT_FALSE(fs::exists(stamped().string() + ".part"));
}

TEST_F(Share, TheTestPanelSharesItsFileFromTheTemporaryFolder) {
    start();
    // The other way to start a share: a fixed file name in the temp folder and its own text and
    // subject, with neither the stamp nor the text from "Ads".
    engine_->find("Tester")->getComponent<game::TestAdCalls>()->TakeScreenShotAndShare();
    frames(4);
    auto s = shares();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]["file"], (data_ / "temp" / "shared img.png").string());
    EXPECT_EQ(s[0]["text"], "Check My Progress");
    EXPECT_EQ(s[0]["subject"], "Subject goes here");
    EXPECT_TRUE(fs::exists(data_ / "temp" / "shared img.png"));
}

TEST_F(Share, AFailedWriteSharesNothingAndKeepsTheOldFile) {
    start();
    pressShare();
    frames(4);
    ASSERT_EQ(shares().size(), 1u);
    const std::string old = readAll(stamped());
    // The clock stands still, so the second share aims at the same path as the first. A folder
    // under the .part name stops the new file from being opened, before the old one is touched.
    fs::create_directories(stamped().string() + ".part"); // the new file cannot be made
    // Leaves only the second attempt's lines to be counted below.
    engine::log::clear();
    pressShare();
    frames(4);
    // The one share is still the first; the failed write added none.
    EXPECT_EQ(shares().size(), 1u);
    EXPECT_EQ(readAll(stamped()), old);
    std::vector<std::string> lines;
    for (auto& l : engine::log::lines())
        if (l.rfind("Share: ", 0) == 0) lines.push_back(l);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(stamped().string() + " is not written"), std::string::npos) << lines[0];
}

TEST_F(Share, APressDuringAShareIsIgnored) {
    start();
    pressShare();
    pressShare();
    frames(1);
    // One frame later the first share still counts as under way, and it blocks the test panel too.
    // With the second press above, that makes the two ignored lines.
    engine_->find("Tester")->getComponent<game::TestAdCalls>()->TakeScreenShotAndShare();
    frames(4);
    EXPECT_EQ(shares().size(), 1u);
    int ignored = 0;
    for (auto& l : engine::log::lines())
        ignored += l == "Share: a share is under way; this one is ignored";
    EXPECT_EQ(ignored, 2);
    pressShare(); // once it is over, the next share goes
    frames(4);
    EXPECT_EQ(shares().size(), 2u);
}

TEST_F(Share, ASubFolderSettingThatIsNotAPlainNameFallsBackToTheDefault) {
    // Must come before start(), which creates the engine on this folder. The temporary stream
    // closes at the end of the statement, so the file is complete by then.
    std::ofstream(data_ / "services.json") << R"({"shareSubFolder": "../elsewhere"})";
    start();
    pressShare();
    frames(4);
    ASSERT_EQ(shares().size(), 1u);
    EXPECT_EQ(shares()[0]["file"], stamped().string());
    int told = 0;
    for (auto& l : engine::log::lines())
        told +=
            l.find("services.json: $.shareSubFolder: not a plain folder name") != std::string::npos;
    EXPECT_EQ(told, 1);
    // Followed literally, the setting would have made a folder beside data_, outside the game's
    // own.
    EXPECT_FALSE(fs::exists(data_.parent_path() / "elsewhere"));
}

} // namespace
