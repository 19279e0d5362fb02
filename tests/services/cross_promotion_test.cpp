// Cross promotion against a server on 127.0.0.1: first launch, the cache shown and checked,
// versions, fewer apps, missing and stale pictures, offline, the switch, preloading, the
// card's links, and one row per hostile descriptor or picture (its line, the cache intact).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/assets/catalogue.h"
#include "engine/assets/pictures.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/ui/ui.h"
#include "game/services/self_cross_promotion.h"
#include "game/services/store_link.h"
#include "nlohmann/json.hpp"
#include "platform/events.h"
#include "platform/picture.h"
#include "platform/platform.h"
#include "support/http_server.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Stands for the running game in the descriptors; an entry with this id must never be promoted.
constexpr const char* kOwnId = "com.lumiroot.kids.hairsalon";

// A small solid picture as PNG bytes.
std::string png(uint8_t r, uint8_t g, uint8_t b, int w = 8, int h = 8) {
    // Four bytes a pixel, with alpha fixed at 255. Every pixel has the same colour, so
    // shownColour() can tell the pictures apart by the first one.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    auto bytes = platform::encodePng(px.data(), w, h, 4);
    return std::string(bytes.begin(), bytes.end());
}

// A PNG whose header claims w x h (no pixel data worth decoding).
std::string pngHeader(uint32_t w, uint32_t h) {
    // The explicit length keeps the embedded zero bytes, which would otherwise end the literal.
    // The 16 bytes are the 8-byte PNG signature, the chunk length 13 and the chunk name IHDR.
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores sizes with the high byte first: 30000 is 0x7530 and goes out as 00 00 75 30.
    for (uint32_t v : {w, h})
        for (int k = 3; k >= 0; --k)
            s += static_cast<char>((v >> (8 * k)) & 0xff);
    s += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0'); // 8-bit RGBA, no CRC check
    return s;
}

json app(const std::string& id, const std::string& icon, const std::string& title = "Game") {
    return {{"AppTitle", title}, {"IconUrl", icon}, {"Id", id}};
}

// The list starts as an explicit array, so no apps still gives [] and not null. Object keys are
// dumped in sorted order, so equal arguments give equal text, and a test can compare the cache
// file with a second call.
std::string descriptor(int version, const std::vector<json>& apps) {
    json list = json::array();
    for (const json& a : apps)
        list.push_back(a);
    return json{{"Version", version}, {"AppsList-Android", list}}.dump();
}

// Reads in binary, so comparisons are byte for byte. A file that is not there gives an empty
// string, not an error.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The handler finds its objects by path, so the names and nesting below must agree with the paths
// in its fields. PromoImage is both the picture and the OkBtn button, which gives the card two
// places to click: the picture and PlayBtn.
json menuScene() {
    const std::string at = "Canvas/CrossPromo";
    return {{"objects",
             {{{"name", "Canvas"},
               {"components", {{{"type", "Canvas"}, {"referenceResolution", {540, 960}}}}},
               {"children",
                {{{"name", "CrossPromo"},
                  {"components",
                   {{{"type", "UiRect"}},
                    {{"type", "SelfCrossPromotionHandler"},
                     {"logOn", true},
                     {"PromoImage", at + "/PromoImage"},
                     {"PlayBtn", at + "/PromoImage/PlayBtn"},
                     {"OkBtn", at + "/PromoImage"}}}},
                  {"children",
                   {{{"name", "PromoImage"},
                     {"components",
                      {{{"type", "UiRect"}, {"size", {120, 120}}},
                       {{"type", "Image"}},
                       {{"type", "Button"}}}},
                     {"children",
                      {{{"name", "PlayBtn"},
                        {"components",
                         {{{"type", "UiRect"}, {"anchoredPosition", {0, -90}}},
                          {{"type", "Image"}},
                          {{"type", "Button"}}}}}}}}}}}}}}}}};
}

// The preloading variant: the same component with SplashLoadCrossPromotion set and no picture or
// buttons, so it can fill the cache but has nothing to show it with.
json splashScene() {
    return {{"objects",
             {{{"name", "Preload"},
               {"components",
                {{{"type", "SelfCrossPromotionHandler"},
                  {"SplashLoadCrossPromotion", true},
                  {"logOn", true}}}}}}}};
}

// Each test gets one data folder and one local server, and every launch() puts a fresh engine on
// top of them. What a later launch finds was therefore left on disk by an earlier one, as it would
// be for a player.
class CrossPromo : public ::testing::Test {
protected:
    CrossPromo() {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders. Leftovers of an earlier run under the same name are removed before use.
        data_ = fs::temp_directory_path() /
                ("salon_promo_" + std::to_string(::getpid()) + "_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(data_);
        fs::create_directories(data_);
        engine::log::setEcho(false);
        server_.route("/pic/red.png", {.body = png(255, 0, 0), .contentType = "image/png"});
        server_.route("/pic/green.png", {.body = png(0, 255, 0), .contentType = "image/png"});
        server_.route("/pic/blue.png", {.body = png(0, 0, 255), .contentType = "image/png"});
        settings({{"descriptorAddress", server_.url("/promo.json")}});
    }
    ~CrossPromo() override {
        // The engine goes first, while the platform layer and the data folder it was built on
        // still exist.
        engine_.reset();
        platform::reset();
        fs::remove_all(data_);
    }

    std::string pic(const char* name) { return server_.url(std::string("/pic/") + name); }
    void serve(const std::string& body) {
        server_.route("/promo.json", {.body = body, .contentType = "application/json"});
    }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next launch. Each call replaces the whole file, so a setting not passed again is gone.
    void settings(const json& s) { std::ofstream(data_ / "services.json") << s.dump(); }

    // A new run of the game on the same data folder, in `scene`, for `seconds`.
    void launch(const char* scene = "Menu", float seconds = 1, bool online = true) {
        engine_.reset();
        platform::reset();
        platform::events::clear();
        engine::log::clear();
        // This flag is static and outlives the engine. Left set, it would make the new run believe
        // that its update check had already been done.
        game::SelfCrossPromotionHandler::updatesChecked = false;
        platform::device().setOnline(online);
        engine::Engine::Config config;
        config.contentDir = std::string(SALON_SOURCE_DIR) + "/content";
        config.dataDir = data_.string();
        config.seed = 3;
        engine_ = std::make_unique<engine::Engine>(config);
        engine_->scenes().registerScene("Menu", menuScene());
        engine_->scenes().registerScene("Splash", splashScene());
        engine_->scenes().setCatalogue({"Splash", "Menu"});
        // Hit counts start again just before the scene loads, so after launch() they cover this
        // run only.
        server_.resetHits();
        engine_->scenes().loadNow(scene);
        // With 0 seconds the scene is built but no time passes, which lets a test change the
        // platform before the handler starts.
        engine_->stepSeconds(seconds);
    }

    engine::GameObject* card() { return engine_->find("Canvas/CrossPromo/PromoImage"); }
    bool cardShown() { return card() && card()->activeSelf(); }
    // Usable only while the Menu scene is loaded; find() is dereferenced without a check.
    game::SelfCrossPromotionHandler& handler() {
        return *engine_->find("Canvas/CrossPromo")->getComponent<game::SelfCrossPromotionHandler>();
    }
    // -1 means that no descriptor is held, which differs from 0, a descriptor whose list came out
    // empty.
    int appsCount() {
        auto& d = handler()._currentDesc;
        return d ? d->AppsCount : -1;
    }
    fs::path cache() const { return data_ / "Oxbay_SelfCrossPromo.json"; }
    fs::path picture(int i) const {
        return data_ / ("SelfCrossPromo_" + std::to_string(i) + ".png");
    }
    // Includes /pic/bad, so requests for pictures that are bound to fail are counted too.
    int pictureHits() {
        return server_.hits("/pic/red.png") + server_.hits("/pic/green.png") +
               server_.hits("/pic/blue.png") + server_.hits("/pic/bad");
    }
    std::vector<std::string> lines(const std::string& containing) const {
        std::vector<std::string> out;
        for (auto& l : engine::log::lines())
            if (l.find(containing) != std::string::npos) out.push_back(l);
        return out;
    }
    std::vector<std::string> opened() const {
        std::vector<std::string> out;
        for (auto& e : platform::events::since(0))
            if (e["kind"] == "open_url") out.push_back(e["url"]);
        return out;
    }
    // The picture the card shows, by its first pixel.
    std::array<int, 3> shownColour() {
        // Follows the sprite name to its catalogue entry, then to the page's texture. A gap on the
        // way gives -1 for each channel, which no real pixel can equal, so the comparison fails
        // cleanly.
        const std::string name = card()->getComponent<engine::Image>()->sprite.name;
        const auto* info = engine::assets::catalogue().sprite(name);
        if (!info) return {-1, -1, -1};
        const auto* px = engine::assets::pictureTexture(info->page);
        if (!px) return {-1, -1, -1};
        return {px->rgba[0], px->rgba[1], px->rgba[2]};
    }
    void threeApps(int version = 1) {
        serve(descriptor(version, {app("com.studio.red", pic("red.png")),
                                   app("com.studio.green", pic("green.png")),
                                   app("com.studio.blue", pic("blue.png"))}));
    }

    fs::path data_;
    // Lives as long as the test, so routes stay in place from one launch to the next until they
    // are replaced.
    testhttp::Server server_;
    std::unique_ptr<engine::Engine> engine_;
};

// The full path without a cache: the descriptor is fetched and stored, then one picture for each
// of the three apps, and then the card shows an app picked at random.
TEST_F(CrossPromo, FirstLaunchDownloadsCachesAndShowsOneApp) {
    threeApps();
    launch();
    EXPECT_EQ(server_.hits("/promo.json"), 1);
    EXPECT_EQ(pictureHits(), 3);
    EXPECT_EQ(readAll(cache()), descriptor(1, {app("com.studio.red", pic("red.png")),
                                               app("com.studio.green", pic("green.png")),
                                               app("com.studio.blue", pic("blue.png"))}))
        << "stored as received";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(fs::exists(picture(i))) << i;
    ASSERT_TRUE(cardShown());
    EXPECT_EQ(lines("SelfCrossPromo: First time file load").size(), 1u);
    EXPECT_EQ(lines("SelfCrossPromo: data path: " + cache().string()).size(), 1u);
    EXPECT_TRUE(game::SelfCrossPromotionHandler::updatesChecked);
    const int chosen = handler().randomNumberofApps;
    // The pick is used as an index into the two arrays below, which list the apps in the order of
    // the descriptor. The test follows the pick and does not assume one.
    ASSERT_GE(chosen, 0);
    const std::array<int, 3> colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    EXPECT_EQ(shownColour(), colours[chosen]);
    const char* ids[] = {"com.studio.red", "com.studio.green", "com.studio.blue"};
    EXPECT_EQ(handler().id, ids[chosen]);
    // Both buttons open the chosen app's store page.
    engine_->find("Canvas/CrossPromo/PromoImage/PlayBtn")->getComponent<engine::Button>()->click();
    card()->getComponent<engine::Button>()->click();
    const std::string link = game::StoreLink(game::StorePage::AppDetails, ids[chosen]);
    EXPECT_EQ(opened(), (std::vector<std::string>{link, link}));
}

// Two phases are kept apart: the card must be up from the cache within a few frames, and only then
// does the version check get its second to finish.
TEST_F(CrossPromo, ALaterLaunchShowsTheCacheAtOnceThenFindsTheSameVersionNotNew) {
    threeApps();
    launch();
    const std::string cached = readAll(cache());
    launch("Menu", 0.084f); // a few frames: the cache read, its picture decoded, the card up
    EXPECT_TRUE(cardShown());
    EXPECT_EQ(pictureHits(), 0);
    engine_->stepSeconds(1);
    EXPECT_EQ(server_.hits("/promo.json"), 1) << "checked once a run";
    EXPECT_EQ(pictureHits(), 0) << "an equal version fetches no picture";
    EXPECT_EQ(lines("SelfCrossPromo: Downloaded version is not new.").size(), 1u);
    EXPECT_EQ(readAll(cache()), cached);
    engine_->scenes().load("Menu"); // the menu again in the same run: no second check
    engine_->stepSeconds(1);
    EXPECT_EQ(server_.hits("/promo.json"), 1);
    EXPECT_TRUE(cardShown());
}

TEST_F(CrossPromo, AGreaterVersionRefetchesEveryPictureAndFewerAppsDeleteTheSurplus) {
    threeApps(1);
    launch();
    // The addresses are the same as in version 1 and the files are already on disk, so only the
    // greater version can cause the three fetches.
    threeApps(2);
    launch();
    EXPECT_EQ(pictureHits(), 3) << "every picture again";
    // Pictures are stored by position, not by app. Without red, green moves from 1 to 0 and blue
    // from 2 to 1, so both are fetched again and file 2 has no owner left.
    serve(descriptor(
        3, {app("com.studio.green", pic("green.png")), app("com.studio.blue", pic("blue.png"))}));
    launch();
    EXPECT_EQ(server_.hits("/pic/green.png") + server_.hits("/pic/blue.png"), 2);
    EXPECT_TRUE(fs::exists(picture(1)));
    EXPECT_FALSE(fs::exists(picture(2))) << "beyond the new list";
    EXPECT_EQ(appsCount(), 2);
}

TEST_F(CrossPromo, OnlyTheMissingPictureIsFetchedFromACache) {
    threeApps();
    launch();
    // The version stays at 1, so the check brings nothing new and the one request must come from
    // the gap in the cache.
    fs::remove(picture(1));
    launch();
    EXPECT_EQ(server_.hits("/pic/green.png"), 1);
    EXPECT_EQ(pictureHits(), 1);
    EXPECT_TRUE(fs::exists(picture(1)));
}

TEST_F(CrossPromo, OfflineNothingIsAskedAndACacheStillShows) {
    threeApps();
    // Three launches: offline without a cache shows nothing, online fills the cache, and offline
    // again shows the card from disk without a single request.
    launch("Menu", 1, false);
    EXPECT_EQ(server_.totalHits(), 0);
    EXPECT_FALSE(cardShown());
    EXPECT_FALSE(fs::exists(cache()));
    launch();
    launch("Menu", 1, false);
    EXPECT_EQ(server_.totalHits(), 0);
    EXPECT_TRUE(cardShown());
}

TEST_F(CrossPromo, WithShowAdsOffOrMissingNothingIsDownloadedOrShown) {
    threeApps();
    for (const char* value : {"false", ""}) {
        SCOPED_TRACE(value);
        launch("Menu", 0); // built; its start comes with the first frame
        // The replacement has to follow launch(), which resets the platform and would discard it.
        // For the second value no default is set at all, so a missing switch must count as off.
        auto remote = std::make_unique<platform::StaticRemoteConfig>();
        if (*value) remote->setDefaults({{"showAds", value}});
        platform::setRemoteConfig(std::move(remote));
        engine_->stepSeconds(1);
        EXPECT_FALSE(cardShown());
        EXPECT_EQ(server_.totalHits(), 0);
        EXPECT_FALSE(fs::exists(cache()));
    }
}

TEST_F(CrossPromo, APreloaderFillsTheCacheShowsNothingAndNeverChecksACache) {
    threeApps();
    launch("Splash");
    EXPECT_EQ(server_.hits("/promo.json"), 1);
    EXPECT_EQ(pictureHits(), 3);
    EXPECT_TRUE(fs::exists(picture(2)));
    EXPECT_TRUE(game::SelfCrossPromotionHandler::updatesChecked);
    // The server now offers version 2 while the cache holds version 1. The second preloader leaves
    // that alone, so the check is still open when the menu loads in the same run.
    threeApps(2);
    launch("Splash");
    EXPECT_EQ(server_.totalHits(), 0) << "a preloader with a cache never checks";
    engine_->scenes().load("Menu");
    engine_->stepSeconds(1);
    EXPECT_TRUE(cardShown());
    EXPECT_EQ(server_.hits("/promo.json"), 1) << "the showing menu checks";
    EXPECT_EQ(pictureHits(), 3) << "version 2 refetches every picture";
}

TEST_F(CrossPromo, TheAppsOwnEntryIsDroppedAndLinksAreEncoded) {
    // The own entry comes first and has the red picture. A blue card therefore proves that the
    // entry was dropped and that the picture still belongs to the right app. In the link, &
    // becomes %26 and = becomes %3D.
    serve(descriptor(1, {app(kOwnId, pic("red.png")), app("com.studio.fun&x=1", pic("blue.png"))}));
    launch();
    EXPECT_EQ(appsCount(), 1);
    EXPECT_EQ(handler().id, "com.studio.fun&x=1");
    EXPECT_EQ(shownColour(), (std::array<int, 3>{0, 0, 255}));
    card()->getComponent<engine::Button>()->click();
    EXPECT_EQ(opened(),
              (std::vector<std::string>{
                  "https://play.google.com/store/apps/details?id=com.studio.fun%26x%3D1"}));
}

TEST_F(CrossPromo, ABrokenCacheIsSetAsideAndTheDescriptorFetchedAgain) {
    std::ofstream(cache()) << "{not json";
    // Planted as if left by an earlier run. Were it kept, only the two missing pictures would be
    // fetched, not three.
    std::ofstream(picture(0)) << png(9, 9, 9);
    threeApps();
    launch();
    EXPECT_EQ(lines("SelfCrossPromo: Json parse error").size(), 1u);
    EXPECT_EQ(lines("set aside as").size(), 1u);
    EXPECT_EQ(readAll(data_ / "Oxbay_SelfCrossPromo.json.broken"), "{not json");
    EXPECT_EQ(server_.hits("/promo.json"), 1);
    EXPECT_EQ(pictureHits(), 3) << "the old pictures went with the broken cache";
    EXPECT_TRUE(cardShown());
}

TEST_F(CrossPromo, AfterAnUpdateAFailedPictureStaysOnlyUnderTheSameApp) {
    threeApps(1);
    launch();
    // Entry 0 is another app now, entry 1 the same; neither picture downloads.
    server_.route("/pic/bad", {.status = 404});
    // Version 2 makes all three pictures due again. Position 0 changes from red to another id, so
    // its old file must go; position 1 is still green and may keep its file; position 2 downloads
    // normally. Two usable pictures remain, so the card shows.
    serve(descriptor(2, {app("com.studio.other", server_.url("/pic/bad")),
                         app("com.studio.green", server_.url("/pic/bad")),
                         app("com.studio.blue", pic("blue.png"))}));
    launch();
    EXPECT_EQ(lines("SelfCrossPromo: Failded to load image").size(), 2u);
    EXPECT_FALSE(fs::exists(picture(0))) << "another app's picture under the new link";
    EXPECT_TRUE(fs::exists(picture(1))) << "the same app keeps its old picture";
    EXPECT_TRUE(cardShown());
}

TEST_F(CrossPromo, WithNothingToShowTheCardStaysHiddenAndTheCheckStillRuns) {
    // Once the own entry is dropped the list is empty, yet the descriptor still counts as loaded:
    // the count is 0, not -1.
    serve(descriptor(1, {app(kOwnId, pic("red.png"))}));
    launch();
    EXPECT_FALSE(cardShown());
    EXPECT_EQ(appsCount(), 0);
    EXPECT_EQ(lines("no promoted app has a picture to show").size(), 1u);
    launch();
    EXPECT_EQ(server_.hits("/promo.json"), 1) << "the update check of a showing scene";
    EXPECT_FALSE(cardShown());
}

TEST_F(CrossPromo, LeavingTheSceneStopsItsDownloadsAndTheNextStartFinishesThem) {
    threeApps();
    launch("Menu", 0.1f); // the descriptor and some of the pictures
    // The usual Splash scene holds a preloader that could carry on with the downloads, so an empty
    // scene takes its place.
    engine_->scenes().registerScene("Splash", {{"objects", json::array()}});
    engine_->scenes().load("Splash");
    engine_->stepSeconds(0.05f); // the switch
    // Taken after the switch has gone through, so requests made up to that moment are not held
    // against the handler.
    const int asked = pictureHits();
    engine_->stepSeconds(0.5f);
    EXPECT_EQ(pictureHits(), asked) << "nothing more was asked after the menu was left";
    int missing = 0;
    for (int i = 0; i < 3; ++i)
        missing += !fs::exists(picture(i));
    // If every picture had arrived before the switch, the checks on both sides of this line would
    // hold without testing anything.
    ASSERT_GT(missing, 0) << "the menu was left before its last picture";
    // Reset by hand because the menu is loaded again within the same run, without launch(). For
    // the same reason the update check stays done and the descriptor is not requested again.
    server_.resetHits();
    engine_->scenes().load("Menu");
    engine_->stepSeconds(1);
    EXPECT_EQ(pictureHits(), missing) << "only the pictures the first visit did not get";
    EXPECT_EQ(server_.hits("/promo.json"), 0) << "this run checked already";
    EXPECT_TRUE(cardShown());
}

TEST_F(CrossPromo, AnEmptyAddressAsksNothingAndSaysSoOnce) {
    settings(json::object()); // the packaged setting: empty
    launch();
    EXPECT_EQ(server_.totalHits(), 0);
    EXPECT_EQ(lines("SelfCrossPromo: no descriptor address is set").size(), 1u);
    EXPECT_FALSE(cardShown());
}

// Each fault must leave exactly one error line that names the scene, object, component and field,
// while the cache from the first launch stays untouched and on show.
TEST_F(CrossPromo, NetworkFaultsLeaveTheCacheAsItWas) {
    threeApps(1);
    launch();
    const std::string cached = readAll(cache());
    struct Case {
        const char* name;
        testhttp::Route route;
        const char* error;
    };
    // Version 9 is newer than the cached 1, so a reply accepted by mistake would change the cache
    // file. In the oversized case only spaces are added, which JSON allows, so its size is the
    // only ground for refusal.
    const std::string newer = descriptor(9, {app("com.studio.red", pic("red.png"))});
    // The slow server never answers within the test, so only the time-out can end its
    // request, however loaded the machine is.
    const Case cases[] = {
        {"missing", {.status = 404}, "HTTP status 404"},
        {"failing", {.status = 500, .body = "oops"}, "HTTP status 500"},
        {"slow", {.body = newer, .delayMs = 600000}, "Timeout"},
        {"oversized", {.body = newer + std::string(70000, ' ')}, "larger than"},
        {"cut", {.body = newer, .cutAfter = 10}, "partial"},
        {"to a file", {.status = 302, .location = "file:///etc/passwd"}, "rotocol"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the slow case gets a limit of 1 second, so that its time-out falls within the 2
        // seconds of the launch. The others keep 15, so that their own fault ends the request
        // first.
        const bool slow = c.route.delayMs > 0;
        settings(
            {{"descriptorAddress", server_.url("/promo.json")}, {"totalSeconds", slow ? 1 : 15}});
        server_.route("/promo.json", c.route);
        launch("Menu", 2);
        auto errors = lines("field configFileUrl: SelfCrossPromo: ");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("scene Menu, object Canvas/CrossPromo, component "
                                 "SelfCrossPromotionHandler"),
                  std::string::npos)
            << errors[0];
        EXPECT_EQ(readAll(cache()), cached);
        EXPECT_TRUE(cardShown()) << "the cache still shows";
    }
}

TEST_F(CrossPromo, HostileDescriptorsAreRejectedWithTheirLinesAndTheCacheKept) {
    threeApps(1);
    launch();
    const std::string cached = readAll(cache());
    const std::string red = pic("red.png");
    // 33 entries, one more than the 32 that are kept. They share one picture address, but each has
    // its own id.
    std::vector<json> many;
    for (int i = 0; i < 33; ++i)
        many.push_back(app("com.studio.a" + std::to_string(i), red));
    struct Case {
        const char* name;
        std::string body;
        const char* reason; // in the Json parse error line
    };
    const Case cases[] = {
        {"not JSON", "{\"Version\": 2,", "parse error"},
        {"not an object", "[1, 2]", "not a JSON object"},
        {"list of the wrong type", R"({"Version": 2, "AppsList-Android": {}})", "not an array"},
        {"title of the wrong type",
         json{{"Version", 2}, {"AppsList-Android", {{{"AppTitle", 5}, {"Id", "a.b"}}}}}.dump(),
         "\"AppTitle\" is not a string"},
        {"entry not an object", R"({"Version": 2, "AppsList-Android": ["a"]})", "not an object"},
        {"huge version", R"({"Version": 1e30, "AppsList-Android": []})", "32-bit integer"},
        {"version as text", R"({"Version": "3", "AppsList-Android": []})", "32-bit integer"},
        {"long id", descriptor(2, {app(std::string(256, 'x'), red)}), "1 to 255 bytes"},
        {"empty id", descriptor(2, {app("", red)}), "1 to 255 bytes"},
        {"file address", descriptor(2, {app("a.b", "file:///etc/passwd")}), "http(s)"},
        {"script address", descriptor(2, {app("a.b", "javascript:alert(1)")}), "http(s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bodies with a valid version use 2, above the cached 1, so they can't be turned away
        // merely as old. No picture may be requested either: the whole descriptor is checked
        // before any of it is used.
        serve(c.body);
        launch();
        auto parse = lines("SelfCrossPromo: Json parse error");
        ASSERT_EQ(parse.size(), 1u);
        EXPECT_NE(parse[0].find(c.reason), std::string::npos) << parse[0];
        EXPECT_EQ(lines("SelfCrossPromo: Error parsing downloaded descriptor file").size(), 1u);
        EXPECT_EQ(readAll(cache()), cached);
        EXPECT_EQ(pictureHits(), 0);
        EXPECT_TRUE(cardShown());
    }
    // 33 apps are not hostile: the first 32 are kept, with one line.
    serve(descriptor(2, many));
    // Runs longer than the other launches because 32 pictures have to arrive. Positions count from
    // 0, so the last file is 31 and there must be no 32.
    launch("Menu", 3);
    EXPECT_EQ(lines("only the first 32 of 33 apps are kept").size(), 1u);
    EXPECT_EQ(appsCount(), 32);
    EXPECT_TRUE(fs::exists(picture(31)));
    EXPECT_FALSE(fs::exists(picture(32)));
}

// Each body arrives with a valid descriptor and a normal reply, so only the check of the picture
// itself can stop it. That check must come before the file is written, or the next launch would
// find the picture in the cache.
TEST_F(CrossPromo, HostilePicturesAreNotWritten) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The header case claims 30000 x 30000 pixels, 3.6 billion bytes at four a pixel, in a body of
    // a few dozen bytes. The cut PNG keeps its signature and header, so a look at the first bytes
    // alone would accept it. Strings with zero bytes inside are given an explicit length.
    const Case cases[] = {
        {"not a picture", "<html>hello</html>"},
        {"30000 x 30000 header", pngHeader(30000, 30000)},
        {"a GIF", std::string("GIF89a\x01\0\x01\0\x80\0\0", 13) + std::string(20, '\0')},
        {"a PNG cut short", png(1, 2, 3).substr(0, 60)},
        // stb_image copies an empty data chunk from a null buffer (found by fuzz_cross_promo).
        {"an empty data chunk",
         pngHeader(4, 3) + std::string("\0\0\0\0IDAT\0\0\0\0\0\0\0\0IEND\xae\x42\x60\x82", 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts as a first launch, so no cache or picture from the case before can put
        // a card up. The settings live in the same folder and have to be written again.
        fs::remove_all(data_);
        fs::create_directories(data_);
        settings({{"descriptorAddress", server_.url("/promo.json")}});
        server_.route("/pic/bad", {.body = c.bytes});
        serve(descriptor(1, {app("com.studio.bad", server_.url("/pic/bad"))}));
        launch();
        // Two lines are expected, one for the failed load and one for its reason. The bad entry is
        // the only app, so without its picture the card stays hidden.
        EXPECT_EQ(lines("SelfCrossPromo: Failded to load image").size(), 1u);
        EXPECT_EQ(lines("not a picture to show").size(), 1u);
        EXPECT_FALSE(fs::exists(picture(0)));
        EXPECT_FALSE(cardShown());
    }
}

} // namespace
