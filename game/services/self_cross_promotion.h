// Cross promotion: a card that shows one of the studio's other apps, from a descriptor and
// pictures cached in the persistent folder and refreshed from the descriptor address (a
// setting, game/services/services_settings.h) once a run.
//
// Start: nothing beyond hiding the card unless the remote setting "showAds" is true. A cached
// descriptor is shown at once (missing pictures fetched first), then a newer one is looked
// for; without a cache one is downloaded. An instance with SplashLoadCrossPromotion only
// preloads: it fills the cache and shows nothing, and never checks a cache it found.
//
// Downloads and the cache are outside input: every descriptor is checked
// (cross_promo_descriptor.h), every picture accepted (PNG or JPEG within the limits) before
// it is written, files are only "Oxbay_SelfCrossPromo.json" and "SelfCrossPromo_<i>.png",
// written whole or not at all. A cache that does not read is set aside and counts as absent;
// after an update a picture that failed to download stays only while its entry's Id is the
// same. Only entries whose picture decodes are shown; with none the card stays hidden.
// Leaving the scene cancels every request and decode in flight.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/services/cross_promo_descriptor.h"
#include "platform/jobs.h"
#include "platform/picture.h"

namespace game {

// The cache files, all directly in the persistent folder.
struct SelfCrossPromoUtils {
    static std::string GetSettingsFilePath(); // the descriptor as received
    static bool ConfigFileExists();
    static std::string GetImagePath(int index); // the picture of kept entry `index`
    // Reads and decodes picture `index` on the files lane.
    static platform::Job<platform::DecodedPicture> GetSprite(int index,
                                                             const platform::PictureLimits& limits);
    static constexpr float kPixelsPerUnit = 40;
};

class SelfCrossPromotionHandler : public engine::Component {
    SALON_COMPONENT(SelfCrossPromotionHandler)
public:
    bool SplashLoadCrossPromotion = false;
    bool logOn = false;
    std::string configFileUrl;
    engine::Ref<engine::Image> PromoImage;
    engine::Ref<engine::Button> PlayBtn, OkBtn;
    engine::Ref<engine::GameObject> PromoWindow; // the card's frame; the code leaves it alone
    int randomNumberofApps = -1;
    std::string id;

    std::optional<CrossPromoDescriptor> _currentDesc;
    static inline bool updatesChecked = false; // a descriptor download began in this run

    void start() override;
    void onDestroy() override;

    void checkForUpdates();
    // Reads the cache on the files lane; `present`: a descriptor file was there and stays.
    engine::Task loadConfig(bool& present);
    std::optional<CrossPromoDescriptor> parseResponse(const std::string& text);
    engine::Task updateMoreAppsPage(std::string downloaded);
    engine::Task updateUI(bool forceReplace);
    engine::Task downloadImage(int index, bool& succeeded);
    std::function<void()> getBtnAction(const std::string& storeId);

private:
    engine::Task Begin();
    engine::Task Download();
    engine::Task Show();
    engine::Task setAsideCache(std::string why);
    void info(const std::string& line) const;
    std::string spriteName(int index) const;
    std::vector<std::string> previousIds_; // entry Ids before an update, for its pictures
    std::string shownSprite_;
};

} // namespace game
