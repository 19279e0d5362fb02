/*
 * Shows a card for one promoted app, working from a descriptor and pictures cached in the
 * persistent folder. Begin loads the cached descriptor and goes on to updateUI, or to
 * checkForUpdates when there is no cache to use. Download fetches a descriptor, updateMoreAppsPage
 * stores it if it is newer, and updateUI fetches pictures and calls Show. _currentDesc carries the
 * accepted descriptor through these steps, and previousIds_ the app order of the one it replaced.
 * The coroutines leave file work to jobs on the files lane and wait for the results.
 */
#include "game/services/self_cross_promotion.h"

#include <numeric>

#include "engine/assets/pictures.h"
#include "engine/core/log.h"
#include "game/services/ads/ad_constants.h"
#include "game/services/services_settings.h"
#include "game/services/store_link.h"
#include "game/shell/grown_up_gate.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/platform.h"

namespace game {

namespace {

constexpr const char* kCacheFile = "Oxbay_SelfCrossPromo.json";

// The wait keeps a reference to the job, so the job must be a named local that lives until the
// wait ends.
template <class R> engine::WaitAwaiter done(const platform::Job<R>& job) {
    return engine::waitUntil([&job] { return job.done(); });
}

platform::PictureLimits pictureLimits() {
    const auto& s = ServicesSettings::current();
    return {static_cast<size_t>(s.maxPictureBytes), s.maxPictureSide, s.maxPictureSide};
}

DescriptorLimits descriptorLimits() {
    const auto& s = ServicesSettings::current();
    return {static_cast<size_t>(s.maxDescriptorBytes), s.maxApps};
}

// The time and redirect settings are the same for all downloads; the byte limit is the caller's,
// as descriptors and pictures have different ones.
platform::HttpRequest request(const std::string& url, long maxBytes) {
    const auto& s = ServicesSettings::current();
    platform::HttpRequest r;
    r.url = url;
    r.maxBytes = maxBytes;
    r.connectSeconds = s.connectSeconds;
    r.totalSeconds = s.totalSeconds;
    r.maxRedirects = s.maxRedirects;
    return r;
}

// Just the exact text "true" switches the promotion on; "1" or "True" leaves it off, as does a
// missing value.
bool showAds() { return platform::remoteConfig().getString("showAds", "false") == "true"; }

// Covers every slot up to maxApps, not just the current list's, so a clean-up also reaches
// pictures left by a longer list.
std::vector<std::string> picturePaths() {
    std::vector<std::string> paths;
    for (int i = 0; i < ServicesSettings::current().maxApps; ++i)
        paths.push_back(SelfCrossPromoUtils::GetImagePath(i));
    return paths;
}

// What the cache's files hold, read on the files lane (file calls cost a frame dearly).
struct CacheFiles {
    bool exists = false; // the descriptor file is there
    bool read = false;   // and it read within the limit
    std::string text, why;
    std::vector<bool> pictures; // picture i is there
};

// Paths and limit are worked out by the caller and copied into the job, so the job reads neither
// the settings nor the component.
platform::Job<CacheFiles> readCache() {
    return platform::runJob(
        platform::Lane::Files,
        [path = SelfCrossPromoUtils::GetSettingsFilePath(), pictures = picturePaths(),
         limit = static_cast<size_t>(ServicesSettings::current().maxDescriptorBytes)] {
            CacheFiles c;
            c.exists = platform::fileExists(path);
            if (c.exists) c.read = platform::readFile(path, limit, c.text, &c.why);
            for (const std::string& p : pictures)
                c.pictures.push_back(platform::fileExists(p));
            return c;
        });
}

platform::Job<bool> removeFiles(std::vector<std::string> paths) {
    return platform::runJob(platform::Lane::Files, [paths = std::move(paths)] {
        // removeFile stands before `&& all`, so one failed removal does not keep the later files
        // from being tried.
        bool all = true;
        for (const std::string& p : paths)
            all = platform::removeFile(p) && all;
        return all;
    });
}

} // namespace

// ---- cache files ------------------------------------------------------------------------

std::string SelfCrossPromoUtils::GetSettingsFilePath() {
    return platform::pathIn(platform::persistentFolder(), kCacheFile);
}

bool SelfCrossPromoUtils::ConfigFileExists() {
    // The folder is tested first because an empty one means that this run keeps no files. This
    // call looks at the disk on the calling thread, unlike readCache.
    return !platform::persistentFolder().empty() && platform::fileExists(GetSettingsFilePath());
}

// A picture is filed under its position in the list, not under its app. A new list with another
// order therefore makes an old file belong to the wrong entry, which updateUI has to sort out.
std::string SelfCrossPromoUtils::GetImagePath(int index) {
    return platform::pathIn(platform::persistentFolder(),
                            "SelfCrossPromo_" + std::to_string(index) + ".png");
}

platform::Job<platform::DecodedPicture>
SelfCrossPromoUtils::GetSprite(int index, const platform::PictureLimits& limits) {
    return platform::runJob(platform::Lane::Files, [path = GetImagePath(index), limits] {
        // A file that cannot be read comes back as a picture with info.error set, so the caller's
        // ok() test covers reading and decoding alike.
        std::string bytes, why;
        if (!platform::readFile(path, limits.maxBytes, bytes, &why)) {
            platform::DecodedPicture none;
            none.info.error = why;
            return none;
        }
        return platform::decodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                       limits);
    });
}

// ---- start --------------------------------------------------------------------------------

void SelfCrossPromotionHandler::info(const std::string& line) const {
    if (logOn) engine::log::info(line);
}

// The handle's index keeps the names of two handlers apart: picture 2 of handler 17 is
// "SelfCrossPromo_2@17".
std::string SelfCrossPromotionHandler::spriteName(int index) const {
    return "SelfCrossPromo_" + std::to_string(index) + "@" + std::to_string(handle().index);
}

void SelfCrossPromotionHandler::start() {
    // The card is hidden before the remote switch is read, so a promotion that is switched off
    // shows no empty card. Show brings it back once a picture has decoded.
    if (!SplashLoadCrossPromotion) {
        if (PromoImage)
            PromoImage->gameObject().setActive(false);
        else
            engine().reportContentError(this, "PromoImage", "not set: there is no card to show");
    }
    if (!showAds()) return;
    configFileUrl = ServicesSettings::current().descriptorAddress;
    if (platform::persistentFolder().empty()) {
        engine().reportContentError(this, "Start", "this run keeps no files: no promotion");
        return;
    }
    startCoroutine(Begin(), "Start");
}

engine::Task SelfCrossPromotionHandler::Begin() {
    bool cached = false;
    co_await loadConfig(cached);
    // With a cached descriptor the card comes first, and updateUI looks for a newer one
    // afterwards. Without one there is nothing to show, so the download starts at once.
    if (_currentDesc)
        startCoroutine(updateUI(false), "updateUI");
    else if (!cached && AdConstants::InternetAvailable()) // absent, or set aside just now
        checkForUpdates();
    info("SelfCrossPromo: data path: " + SelfCrossPromoUtils::GetSettingsFilePath());
}

void SelfCrossPromotionHandler::onDestroy() {
    // The picture was registered under this handler's own name, so it is taken out of the assets
    // along with the handler.
    if (!shownSprite_.empty()) engine::assets::removePicture(shownSprite_);
}

// ---- the descriptor -----------------------------------------------------------------------

std::optional<CrossPromoDescriptor>
SelfCrossPromotionHandler::parseResponse(const std::string& text) {
    // Cached and downloaded text go through the same check, so a cache file that does not meet the
    // present limits is refused as well.
    std::string why, note;
    auto d =
        ParseDescriptor(text, platform::device().appIdentifier(), descriptorLimits(), why, &note);
    if (!d) {
        engine::log::warn("SelfCrossPromo: Json parse error" + OneLine(why, 1024));
        return std::nullopt;
    }
    if (!note.empty()) engine::log::info("SelfCrossPromo: " + note);
    return d;
}

engine::Task SelfCrossPromotionHandler::setAsideCache(std::string why) {
    // Kept for a look, out of the way; its pictures go with it.
    const std::string file = SelfCrossPromoUtils::GetSettingsFilePath();
    auto moved = platform::runJob(platform::Lane::Files, [file, pictures = picturePaths()] {
        // An earlier ".broken" file makes way for the rename, so at most one is kept.
        platform::removeFile(file + ".broken");
        std::string error;
        platform::renameFile(file, file + ".broken", &error);
        // Picture files are known by position alone; without their descriptor nothing tells which
        // app they show.
        for (const std::string& p : pictures)
            platform::removeFile(p);
        return error;
    });
    co_await done(moved);
    const std::string& error = moved.result();
    engine::log::warn("SelfCrossPromo: the cached descriptor " + why +
                      (error.empty() ? "; set aside as " + file + ".broken" : "; " + error) +
                      "; the promotion starts afresh");
}

// `present` ends true only when a usable descriptor was loaded. After a cache is set aside it is
// false again, which lets Begin download a new one. It refers to a local of Begin, which stays
// alive while Begin waits here.
engine::Task SelfCrossPromotionHandler::loadConfig(bool& present) {
    auto files = readCache();
    co_await done(files);
    const CacheFiles& c = files.result();
    present = c.exists;
    _currentDesc.reset();
    if (!c.exists) co_return;
    // Reasons are named before co_await: GCC 12 destroys a temporary in it twice.
    if (!c.read) {
        std::string why = "does not read (" + OneLine(c.why, 512) + ")";
        co_await setAsideCache(std::move(why));
        present = false;
        co_return;
    }
    _currentDesc = parseResponse(c.text);
    if (_currentDesc) co_return;
    std::string why = "is not a descriptor";
    co_await setAsideCache(std::move(why));
    present = false;
}

void SelfCrossPromotionHandler::checkForUpdates() {
    // Static, so it counts for all handlers of the run. It is set before the download, so updateUI
    // does not ask again after a failed one; Begin does not test it.
    updatesChecked = true;
    startCoroutine(Download(), "checkForUpdates");
}

engine::Task SelfCrossPromotionHandler::Download() {
    if (configFileUrl.empty()) {
        engine::log::info("SelfCrossPromo: no descriptor address is set (descriptorAddress in "
                          "settings/services.json); nothing is downloaded");
        co_return;
    }
    // With no connection the cached files and the card stay as they are.
    if (!AdConstants::InternetAvailable()) co_return;
    auto get =
        platform::httpGet(request(configFileUrl, ServicesSettings::current().maxDescriptorBytes));
    co_await done(get);
    const platform::HttpResponse& r = get.result();
    if (!r.ok()) {
        // The cache stays as it was.
        engine().reportContentError(this, "configFileUrl",
                                    "SelfCrossPromo: " + OneLine(r.error, 1024));
        co_return;
    }
    engine::log::info("SelfCrossPromo: " + OneLine(r.body));
    co_await updateMoreAppsPage(r.body);
}

engine::Task SelfCrossPromotionHandler::updateMoreAppsPage(std::string downloaded) {
    auto fresh = parseResponse(downloaded);
    if (!fresh) {
        engine::log::warn("SelfCrossPromo: Error parsing downloaded descriptor file");
        co_return;
    }
    bool forceReplace = false;
    previousIds_.clear();
    // The new descriptor is compared with the file on disk, read afresh, and not with
    // _currentDesc.
    auto files = readCache();
    co_await done(files);
    const CacheFiles& c = files.result();
    std::optional<CrossPromoDescriptor> cached;
    if (c.exists) {
        if (c.read) cached = parseResponse(c.text);
        std::string why = "does not read";
        // Setting the cache aside deletes its pictures too, so forceReplace can stay false:
        // updateUI finds them missing and downloads them.
        if (!cached) co_await setAsideCache(std::move(why));
    }
    std::vector<std::string> surplus;
    if (cached) {
        // Only a higher number replaces the cache: with 3 stored, a downloaded 3 or 2 ends here
        // and 4 goes on.
        if (cached->Version >= fresh->Version) {
            info("SelfCrossPromo: Downloaded version is not new.");
            co_return;
        }
        // With 5 entries cached and 3 in the new list, the pictures at 3 and 4 are surplus.
        for (int i = fresh->AppsCount; i < cached->AppsCount; ++i)
            surplus.push_back(SelfCrossPromoUtils::GetImagePath(i));
        // Kept in list order, so updateUI can compare the old and new app at the same position.
        for (const AppItem& item : cached->Items)
            previousIds_.push_back(item.Id);
        forceReplace = true;
    } else {
        info("SelfCrossPromo: First time file load");
    }
    // The pictures beyond the new list go with the write.
    auto write =
        platform::runJob(platform::Lane::Files, [path = SelfCrossPromoUtils::GetSettingsFilePath(),
                                                 downloaded, surplus] {
            std::string error;
            // The surplus pictures go only after the new descriptor is written. If the write
            // fails, the old descriptor still has its full set.
            if (!platform::writeFileAtomically(path, downloaded.data(), downloaded.size(), &error))
                return error;
            for (const std::string& p : surplus)
                platform::removeFile(p);
            return error;
        });
    co_await done(write);
    if (!write.result().empty()) {
        engine::log::warn("SelfCrossPromo: " + write.result() + "; the cache stays as it was");
        co_return;
    }
    // Taken over after the write has succeeded, so the descriptor in memory is the one on disk.
    _currentDesc = std::move(fresh);
    co_await updateUI(forceReplace);
}

// ---- pictures and the card ----------------------------------------------------------------

engine::Task SelfCrossPromotionHandler::updateUI(bool forceReplace) {
    if (!_currentDesc) {
        engine::log::warn("SelfCrossPromo: desciptor is NULL");
        co_return;
    }
    // Only the picture flags of this reading are used; the descriptor comes from _currentDesc.
    auto files = readCache();
    co_await done(files);
    const std::vector<bool> had = files.result().pictures;
    std::vector<std::string> stale;
    const int count = _currentDesc->AppsCount;
    for (int i = 0; i < count; ++i) {
        const bool present = static_cast<size_t>(i) < had.size() && had[static_cast<size_t>(i)];
        // A plain run fills the gaps, while a forced one fetches every picture again because the
        // positions may now stand for other apps.
        if (!forceReplace && present) continue;
        bool succeeded = false;
        co_await downloadImage(i, succeeded);
        if (succeeded) continue;
        engine::log::warn("SelfCrossPromo: Failded to load image");
        // An old picture stays only under the same app: never another app's under this link.
        const bool sameApp =
            static_cast<size_t>(i) < previousIds_.size() &&
            previousIds_[static_cast<size_t>(i)] == _currentDesc->Items[static_cast<size_t>(i)].Id;
        // If the old list was A, B and the new one is B, A, a failed download at position 0
        // removes the old file, which shows A. Had B stood there before, its picture would stay.
        if (forceReplace && present && !sameApp)
            stale.push_back(SelfCrossPromoUtils::GetImagePath(i));
    }
    if (!stale.empty()) {
        // The wait makes sure that the stale files are gone before Show reads the pictures.
        auto removed = removeFiles(std::move(stale));
        co_await done(removed);
    }
    previousIds_.clear();
    // A splash handler stops here: the pictures are on disk for later, no card is shown and no
    // update check follows.
    if (SplashLoadCrossPromotion) co_return;
    co_await Show();
    // The flag also ends the circle: a first download comes back here with forceReplace false, but
    // checkForUpdates has already set updatesChecked.
    if (!forceReplace && !updatesChecked) checkForUpdates();
}

engine::Task SelfCrossPromotionHandler::downloadImage(int index, bool& succeeded) {
    succeeded = false;
    // This reference into _currentDesc is used again after the waits, so the descriptor must stay
    // in place until the download ends.
    const AppItem& item = _currentDesc->Items[static_cast<size_t>(index)];
    if (!AdConstants::InternetAvailable() || item.IconUrl.empty()) co_return;
    engine::log::info("Path is " + OneLine(item.IconUrl, 1024));
    const platform::PictureLimits limits = pictureLimits();
    auto get = platform::httpGet(request(item.IconUrl, static_cast<long>(limits.maxBytes)));
    co_await done(get);
    if (!get.result().ok()) {
        engine::log::warn("SelfCrossPromo: " + OneLine(get.result().error, 1024));
        co_return;
    }
    // Only a picture within the limits is kept, written whole.
    auto store =
        platform::runJob(platform::Lane::Files, [bytes = std::move(get.result().body), limits,
                                                 path = SelfCrossPromoUtils::GetImagePath(index)] {
            const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
            // Decoded as a test alone: the pixels are dropped and the downloaded bytes are stored,
            // to be decoded again by GetSprite.
            platform::DecodedPicture p = platform::decodePicture(data, bytes.size(), limits);
            if (!p.ok()) return "not a picture to show: " + p.info.error;
            std::string error;
            platform::writeFileAtomically(path, bytes.data(), bytes.size(), &error);
            return error;
        });
    co_await done(store);
    if (!store.result().empty()) {
        engine::log::warn("SelfCrossPromo: " + OneLine(item.IconUrl, 1024) + ": " + store.result());
        co_return;
    }
    // Set last, so every earlier exit reports failure.
    succeeded = true;
}

engine::Task SelfCrossPromotionHandler::Show() {
    if (!PromoImage) co_return; // told at start
    const int count = _currentDesc->AppsCount;
    // A random order over the entries; the first whose picture decodes is shown, which is a
    // uniform choice among those that do.
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // A shuffle from the end: with 3 entries, place 2 swaps with one of 0 to 2, then place 1 with
    // 0 or 1. An empty list skips both loops and ends at the last log line.
    for (int i = count - 1; i > 0; --i)
        std::swap(order[static_cast<size_t>(i)],
                  order[static_cast<size_t>(engine::random().range(0, i + 1))]);
    for (int index : order) {
        auto picture = SelfCrossPromoUtils::GetSprite(index, pictureLimits());
        co_await done(picture);
        platform::DecodedPicture& p = picture.result();
        if (!p.ok()) {
            engine::log::warn("SelfCrossPromo: picture " + std::to_string(index) + ": " +
                              p.info.error);
            continue;
        }
        // Tested again because the component may have gone during the wait.
        if (!PromoImage) co_return; // gone while the picture decoded
        // Holds the index of the shown entry, not a count.
        randomNumberofApps = index;
        id = _currentDesc->Items[static_cast<size_t>(index)].Id;
        // Removed before the new one is added, since both have the same name when the same index
        // is shown again.
        if (!shownSprite_.empty()) engine::assets::removePicture(shownSprite_);
        shownSprite_ = engine::assets::addPicture(
            spriteName(index), {p.info.width, p.info.height, std::move(p.rgba)}, {0.5f, 0.5f},
            SelfCrossPromoUtils::kPixelsPerUnit);
        PromoImage->sprite = {shownSprite_};
        PromoImage->gameObject().setActive(true);
        // A missing button is reported and passed over, so the other one still works. Old
        // listeners are cleared first, so showing a card again does not open two pages with one
        // press.
        for (auto* button : {&PlayBtn, &OkBtn}) {
            if (!*button) {
                engine().reportContentError(this, button == &PlayBtn ? "PlayBtn" : "OkBtn",
                                            "not set: that button opens nothing");
                continue;
            }
            (*button)->removeAllListeners();
            // The store page is a way out: through the button's grown-up gate, if it has one.
            (*button)->addListener(GrownUpGate::guard(**button, getBtnAction(id)));
        }
        co_return;
    }
    engine::log::info("SelfCrossPromo: no promoted app has a picture to show; the card stays "
                      "hidden");
}

std::function<void()> SelfCrossPromotionHandler::getBtnAction(const std::string& storeId) {
    // The link is built now and kept by value, so a press does not depend on the handler or on
    // later changes to `id`.
    return [link = StoreLink(StorePage::AppDetails, storeId)] { platform::device().openUrl(link); };
}

SALON_REFLECT(SelfCrossPromotionHandler, r) {
    r.field("SplashLoadCrossPromotion", &SelfCrossPromotionHandler::SplashLoadCrossPromotion);
    r.field("logOn", &SelfCrossPromotionHandler::logOn);
    r.field("configFileUrl", &SelfCrossPromotionHandler::configFileUrl);
    r.field("PromoImage", &SelfCrossPromotionHandler::PromoImage);
    r.field("PlayBtn", &SelfCrossPromotionHandler::PlayBtn);
    r.field("OkBtn", &SelfCrossPromotionHandler::OkBtn);
    r.field("PromoWindow", &SelfCrossPromotionHandler::PromoWindow);
    r.field("randomNumberofApps", &SelfCrossPromotionHandler::randomNumberofApps);
    r.field("id", &SelfCrossPromotionHandler::id);
    r.property<int>(
        "AppsCount",
        [](const SelfCrossPromotionHandler* h) {
            // -1 says that no descriptor is loaded; 0 is a loaded one with no entries.
            return h->_currentDesc ? h->_currentDesc->AppsCount : -1;
        },
        [](SelfCrossPromotionHandler*, int) {
            engine::contentError("AppsCount is read from the descriptor");
        });
    r.staticField("updatesChecked", &SelfCrossPromotionHandler::updatesChecked);
}

} // namespace game
