/*
 * Counts component starts in the static counter and shows the panel when the count is a multiple
 * of 4. Once GoingToStore has stored 1 under the RateUs key, start leaves before counting.
 */
#include "game/services/rate_us.h"

#include "engine/core/log.h"
#include "game/shell/keys.h"

namespace game {

void RateUs::start() {
    if (engine().prefs().getInt(keys::RateUs, 0) == 1) return;
    counter += 1;
    engine::log::info("RateUs: counter " + std::to_string(counter));
    if (counter % 4 != 0) return;
    // From 1, the third start reaches 4; set back to 2, the count needs two more.
    counter = 2;
    if (oth)
        oth->setActive(true);
    else
        engine().reportContentError(this, "oth", "not set: there is no rate panel to show");
}

void RateUs::HideAllPanel() {
    if (oth)
        oth->setActive(false);
    else
        engine().reportContentError(this, "oth", "not set: there is no rate panel to hide");
}

void RateUs::GoingToStore() { engine().prefs().setInt(keys::RateUs, 1); }

SALON_REFLECT(RateUs, r) {
    r.field("oth", &RateUs::oth);
    r.staticField("counter", &RateUs::counter);
    r.method("HideAllPanel", &RateUs::HideAllPanel);
    r.method("GoingToStore", &RateUs::GoingToStore);
}

} // namespace game
