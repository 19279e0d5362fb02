// What the simulated networks do per unit: the settings file, its faults, and the driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "nlohmann/json.hpp"
#include "platform/ads/ad_fill.h"
#include "support/scratch_folder.h"

using namespace platform::ads;
using nlohmann::json;

namespace {

// Covers how a FillTable decides the behaviour of an ad from its network, format and unit.
// Settings come in through loadJson or loadFile, or one at a time through set, and lookup merges
// them from the general to the specific. Faults come back as text: set returns a sentence, empty
// on success, while loadFile logs one line and leaves the table at its defaults.
TEST(FillTable, UnitBeatsFormatBeatsNetworkAndTheDriverBeatsTheFile) {
    FillTable t;
    std::string error;
    ASSERT_TRUE(t.loadJson(json::parse(R"({"primary": {
        "default": {"delay": 2, "value": 0.001},
        "formats": {"Interstitial": {"delay": 1, "currency": "EUR"}},
        "units": {"inter-1": {"fill": false}}}})"),
                           &error))
        << error;
    // Banner has no entry of its own, so the network default of 2 seconds applies.
    EXPECT_EQ(t.lookup(Network::Primary, Format::Banner, "b").delay, 2);
    // The format entry replaces the delay, 1 instead of 2, and adds the currency. Nothing sets
    // fill for inter-0, so the built-in true remains.
    auto i0 = t.lookup(Network::Primary, Format::Interstitial, "inter-0");
    EXPECT_EQ(i0.delay, 1);
    EXPECT_EQ(i0.currency, "EUR");
    EXPECT_TRUE(i0.fill);
    EXPECT_FALSE(t.lookup(Network::Primary, Format::Interstitial, "inter-1").fill);
    // The same unit name under the other network is untouched, because entries are kept per
    // network.
    EXPECT_TRUE(t.lookup(Network::Mediation, Format::Interstitial, "inter-1").fill);

    // A unit set by the driver beats the format entry of the file, so the delay for inter-0 goes
    // from 1 to 0.25.
    EXPECT_EQ(t.set("primary", "Interstitial", "inter-0", false, 0.25), "");
    EXPECT_FALSE(t.lookup(Network::Primary, Format::Interstitial, "inter-0").fill);
    EXPECT_EQ(t.lookup(Network::Primary, Format::Interstitial, "inter-0").delay, 0.25);
    // An empty unit addresses the whole format, and an empty delay leaves the delay unspecified.
    // This later call overrides both the driver's own false for inter-0 and the file's false for
    // inter-1.
    EXPECT_EQ(t.set("primary", "Interstitial", "", true, std::nullopt), "");
    EXPECT_TRUE(t.lookup(Network::Primary, Format::Interstitial, "inter-0").fill)
        << "the latest word on the format wins";
    EXPECT_TRUE(t.lookup(Network::Primary, Format::Interstitial, "inter-1").fill);
}

TEST(FillTable, DriverFaultsAreSentences) {
    FillTable t;
    struct Case {
        const char *network, *format;
        std::optional<double> delay;
        const char* error;
    };
    // A delay of exactly 0 is accepted and only negative ones are refused. A format can be known
    // and still be refused for a network that does not offer it, whether or not a delay is given.
    const Case cases[] = {
        {"primary", "Banner", -1.0, "the delay must be 0 seconds or more"},
        {"tertiary", "Banner", 1.0, "unknown network \"tertiary\" (primary or mediation)"},
        {"primary", "Video", 1.0,
         "unknown format \"Video\" (Banner, MREC, Interstitial, Rewarded or AppOpen)"},
        {"mediation", "MREC", 1.0, "the mediation network has no MREC ads"},
        {"mediation", "AppOpen", std::nullopt, "the mediation network has no AppOpen ads"},
        {"mediation", "Rewarded", 0.0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.set(c.network, c.format, "", true, c.delay), c.error);
}

TEST(FillTable, AFaultyFileIsOneLineWithFileAndPathAndDefaults) {
    const testsupport::ScratchFolder scratch("salon_fill_test");
    const auto& dir = scratch.path();
    auto file = (dir / "ad_fill.json").string();
    struct Case {
        const char* text;
        const char* where;
    };
    // Each text is the middle of the log line. For the last row the full line is the file path,
    // then ": $.primary.default.colour: unknown key", then "; ad fill defaults used".
    const Case cases[] = {
        {"{ not json", ": $: not valid JSON"},
        {R"({"tertiary": {}})", ": $.tertiary: unknown network (primary or mediation)"},
        {R"({"primary": {"formats": {"Banner": {"delay": "soon"}}}})",
         ": $.primary.formats.Banner.delay: expected a number of 0 or more"},
        {R"({"primary": {"units": {"u": {"fill": 1}}}})",
         ": $.primary.units.u.fill: expected true or false"},
        {R"({"mediation": {"formats": {"MREC": {}}}})",
         ": $.mediation.formats.MREC: unknown format"},
        {R"({"primary": {"default": {"colour": 1}}})", ": $.primary.default.colour: unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream truncates the text of the previous row and is closed at the end of
        // the statement, so the file is complete before loadFile reads it.
        std::ofstream(file) << c.text;
        engine::log::setEcho(false);
        engine::log::clear();
        FillTable t;
        t.set("primary", "Banner", "", false, 9.0); // forgotten on load
        t.loadFile(file);
        ASSERT_EQ(engine::log::count(), 1u);
        EXPECT_EQ(engine::log::lines()[0], file + c.where + "; ad fill defaults used");
        Behaviour defaults;
        // Banner and u are the names used in the faulty rows, so an entry that was half applied
        // before the fault was found could show up here, as could the driver's 9 seconds from
        // before the load.
        auto b = t.lookup(Network::Primary, Format::Banner, "u");
        EXPECT_EQ(b.fill, defaults.fill);
        EXPECT_EQ(b.delay, defaults.delay);
    }
}

TEST(FillTable, ThePackagedFileLoadsCleanly) {
    engine::log::setEcho(false);
    engine::log::clear();
    FillTable t;
    t.loadFile(std::string(SALON_SOURCE_DIR) + "/content/settings/ad_fill.json");
    EXPECT_EQ(engine::log::count(), 0u);
    // These two answers depend on the packaged settings, so an edit to that file may need a
    // matching change here.
    EXPECT_EQ(t.lookup(Network::Primary, Format::Rewarded, "x").length, 15);
    EXPECT_EQ(t.lookup(Network::Mediation, Format::Interstitial, "x").source, "Mintegral");
}

} // namespace
