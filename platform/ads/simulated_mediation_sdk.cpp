/*
 * Simulates the mediation network by keeping a record per ad unit and answering calls later,
 * through jobs on the SDK's own thread. A load looks up its outcome and delay in the fill table,
 * and the posted job then updates the record, writes the event line and, for banners, calls the
 * subscriber. Showing a full-screen ad hands it to the shared ad screen, whose end callback frees
 * the unit and posts the reward and closing events. The records are shared between the main thread
 * and the SDK thread, so they are touched only under the core's mutex, which is released before
 * listeners run. Jobs hold weak pointers and do nothing once the SDK object is gone.
 */
#include "platform/ads/simulated_mediation_sdk.h"

#include <algorithm>
#include <map>

#include "engine/core/engine.h"
#include "platform/ads/sim_core.h"

namespace platform::ads {

using sim::call;
using sim::logNote;
using sim::paidValue;

// ---- the mediation SDK ------------------------------------------------------------------

struct SimulatedMediationSdk::State {
    // Under core->m:
    std::string sdkKey;
    bool consent = false, ageRestricted = false;
    MediationBannerEvents bannerEvents;
    MediationFullScreenEvents interstitialEvents, rewardedEvents;
    struct Banner {
        BannerPosition position = BannerPosition::BottomCenter;
        // `impressionPending` marks an ad that loaded while the banner was hidden: its revenue is
        // still owed and is paid at the next showBanner().
        bool loaded = false, shown = false, autoRefresh = true, impressionPending = false;
        // Number of the latest load. A completion carrying an older number is dropped.
        int serial = 0;
        engine::Color background{0, 0, 0, 0};
        std::map<std::string, std::string> extras;
        Behaviour behaviour;
    };
    // One ad slot per unit: Idle, Loading, Loaded, Shown, then Idle again when the ad leaves the
    // screen. A load without fill goes from Loading straight back to Idle. `behaviour` is stored
    // when the load completes and reused for the show, so length and revenue belong to the ad that
    // was loaded.
    struct FullScreen {
        enum { Idle, Loading, Loaded, Shown } state = Idle;
        Behaviour behaviour;
    };
    // The address of a Banner in this map is its key on the ad screen. That works because std::map
    // does not move its elements on insertion and no entry is erased; another container could
    // leave the screen with stale keys.
    std::map<std::string, Banner> banners;
    std::map<std::string, FullScreen> interstitials, rewarded;
    // Any format other than Interstitial lands in the rewarded slots, so callers must pass only
    // these two.
    std::map<std::string, FullScreen>& slots(Format f) {
        return f == Format::Interstitial ? interstitials : rewarded;
    }
    MediationFullScreenEvents& events(Format f) {
        return f == Format::Interstitial ? interstitialEvents : rewardedEvents;
    }
};

namespace {
// Revenue is passed on in whole currency units, not in micros as the primary SDK's AdValue has it.
AdInfo info(const std::string& unit, const Behaviour& b) { return {unit, b.source, b.value}; }

// Brings the ad screen in line with the banner's record; call it after every change to loading,
// visibility, position or extras. The caller must hold core.m, since the record is read here
// without locking.
void placeBanner(SimCore& core, const std::string& unit, const SimulatedMediationSdk::State& state,
                 const void* key) {
    auto it = state.banners.find(unit);
    // A banner needs both a loaded ad and a show call to be visible; otherwise its placement is
    // removed.
    if (it == state.banners.end() || !it->second.loaded || !it->second.shown) {
        core.screen.setBanner(key, std::nullopt);
        return;
    }
    const auto& b = it->second;
    // Only the exact text "true" turns this on, widening the banner from 320 units to the full
    // 360.
    bool adaptive = b.extras.count("adaptive_banner") && b.extras.at("adaptive_banner") == "true";
    BannerPlacement p{Network::Mediation,
                      Format::Banner,
                      unit,
                      adaptive ? AdScreen::kScreenUnits : 320,
                      50,
                      0,
                      1};
    int pos = static_cast<int>(b.position); // rows of three: top, centre, bottom
    // Depends on the order of BannerPosition. The top row 0, 1, 2 maps to -1, 0, 1 by subtracting
    // 1, and the bottom row 6, 7, 8 by subtracting 7. The middle row starts with Centered, so it
    // is spelled out: 3 gives 0, 4 gives -1, 5 gives 1. BottomRight, 8, thus becomes hAlign 1 and
    // vAlign 1.
    p.hAlign = pos == 3 ? 0 : (pos < 3 ? pos - 1 : (pos == 4 ? -1 : pos == 5 ? 1 : pos - 7));
    p.vAlign = pos < 3 ? -1 : (pos < 6 ? 0 : 1);
    core.screen.setBanner(key, p);
}
} // namespace

SimulatedMediationSdk::SimulatedMediationSdk(const FillTable& fill, AdScreen& screen)
    : core_(std::make_shared<SimCore>(Network::Mediation, fill, screen)),
      state_(std::make_shared<State>()) {
    core_->thread = std::make_unique<SimThread>("mediation ad SDK");
}

SimulatedMediationSdk::~SimulatedMediationSdk() {
    // The thread goes first, before the mutex is taken, because its jobs lock the same mutex. From
    // here on post() does nothing.
    core_->thread.reset();
    std::lock_guard g(core_->m);
    // The screen belongs to someone else and holds these addresses as keys, so the placements must
    // be withdrawn before the map is destroyed.
    for (auto& [unit, b] : state_->banners)
        core_->screen.setBanner(&b, std::nullopt);
}

void SimulatedMediationSdk::setSdkKey(const std::string& key) {
    std::lock_guard g(core_->m);
    state_->sdkKey = key;
}
void SimulatedMediationSdk::setHasUserConsent(bool consent) {
    std::lock_guard g(core_->m);
    state_->consent = consent;
}
void SimulatedMediationSdk::setIsAgeRestrictedUser(bool restricted) {
    std::lock_guard g(core_->m);
    state_->ageRestricted = restricted;
}
bool SimulatedMediationSdk::hasUserConsent() const {
    std::lock_guard g(core_->m);
    return state_->consent;
}
bool SimulatedMediationSdk::isAgeRestrictedUser() const {
    std::lock_guard g(core_->m);
    return state_->ageRestricted;
}

void SimulatedMediationSdk::initialize(std::function<void()> onInitialized) {
    bool keyed, restricted;
    {
        // The flags are copied out so that neither the event nor the log line is written under the
        // lock.
        std::lock_guard g(core_->m);
        keyed = !state_->sdkKey.empty();
        restricted = state_->ageRestricted;
    }
    events::emit("ad_init", {{"network", "mediation"}, {"ageRestricted", restricted}});
    // Without a key the start ends here and onInitialized is not called, although the ad_init
    // event has already been written.
    if (!keyed) { // the key itself never reaches a log line
        logNote(Network::Mediation, "no SDK key set; not started");
        return;
    }
    core_->post(core_->fill.startDelay(Network::Mediation),
                [fn = std::move(onInitialized)] { call(fn); });
}

void SimulatedMediationSdk::subscribeBanner(MediationBannerEvents events) {
    std::lock_guard g(core_->m);
    // Completions read the subscription when they run, not when the load was requested, so a
    // replacement also receives the results of loads already under way.
    state_->bannerEvents = std::move(events);
}
void SimulatedMediationSdk::subscribeInterstitial(MediationFullScreenEvents events) {
    std::lock_guard g(core_->m);
    state_->interstitialEvents = std::move(events);
}
void SimulatedMediationSdk::subscribeRewarded(MediationFullScreenEvents events) {
    std::lock_guard g(core_->m);
    state_->rewardedEvents = std::move(events);
}

void SimulatedMediationSdk::createBanner(const std::string& unit, BannerPosition position) {
    {
        std::lock_guard g(core_->m);
        auto& b = state_->banners[unit];
        b.position = position;
        // Creating a unit again moves its loaded, visible banner at once. A new unit has nothing
        // loaded yet, so this places nothing.
        placeBanner(*core_, unit, *state_, &b);
    }
    // Must stay outside the block above: loadBanner() takes the same mutex, which is not
    // recursive.
    loadBanner(unit);
}

void SimulatedMediationSdk::setBannerExtraParameter(const std::string& unit, const std::string& key,
                                                    const std::string& value) {
    std::lock_guard g(core_->m);
    auto it = state_->banners.find(unit);
    if (it == state_->banners.end()) return;
    it->second.extras[key] = value;
    // Placed again because "adaptive_banner" changes the width of a banner that may already be on
    // screen.
    placeBanner(*core_, unit, *state_, &it->second);
}

void SimulatedMediationSdk::setBannerBackgroundColor(const std::string& unit, engine::Color c) {
    std::lock_guard g(core_->m);
    if (auto it = state_->banners.find(unit); it != state_->banners.end())
        it->second.background = c;
}

void SimulatedMediationSdk::startBannerAutoRefresh(const std::string& unit) {
    std::lock_guard g(core_->m);
    if (auto it = state_->banners.find(unit); it != state_->banners.end())
        it->second.autoRefresh = true;
}

void SimulatedMediationSdk::stopBannerAutoRefresh(const std::string& unit) {
    std::lock_guard g(core_->m);
    if (auto it = state_->banners.find(unit); it != state_->banners.end())
        it->second.autoRefresh = false;
}

void SimulatedMediationSdk::loadBanner(const std::string& unit) {
    int serial;
    {
        std::lock_guard g(core_->m);
        auto it = state_->banners.find(unit);
        if (it == state_->banners.end()) {
            logNote(Network::Mediation, "load of banner " + unit + " that was never created");
            return;
        }
        // Makes this load the current one. If two loads are started, with serials 1 and 2, the
        // first completion finds 2 in the record and returns without any event, so only the second
        // is reported.
        serial = ++it->second.serial;
    }
    Behaviour b = core_->lookup(Format::Banner, unit);
    core_->emit("ad_request", Format::Banner, unit);
    std::weak_ptr<SimCore> weakCore = core_;
    std::weak_ptr<State> weakState = state_;
    // The outcome `b` is captured at request time; the job only applies it after the delay.
    core_->post(b.delay, [weakCore, weakState, unit, serial, b] {
        auto core = weakCore.lock();
        auto state = weakState.lock();
        if (!core || !state) return;
        MediationBannerEvents ev;
        bool pay;
        {
            std::lock_guard g(core->m);
            auto& banner = state->banners[unit];
            if (banner.serial != serial) return;
            banner.loaded = b.fill;
            banner.behaviour = b;
            // Revenue counts when the ad is seen. A fill on a visible banner pays now, while a
            // fill on a hidden one is remembered for showBanner().
            pay = b.fill && banner.shown;
            banner.impressionPending = b.fill && !banner.shown;
            // A reload without fill has just cleared `loaded`, so this also takes the previous ad
            // off the screen.
            placeBanner(*core, unit, *state, &banner);
            // Copied under the lock and called after it is released, so a listener that calls back
            // into the SDK does not deadlock.
            ev = state->bannerEvents;
        }
        if (!b.fill) {
            core->emit("ad_failed", Format::Banner, unit);
            call(ev.onLoadFailed, unit, std::string("No fill"));
            return;
        }
        core->emit("ad_loaded", Format::Banner, unit);
        call(ev.onLoaded, unit, info(unit, b));
        if (pay) {
            core->emitPaid(Format::Banner, unit, b);
            call(ev.onRevenuePaid, unit, info(unit, b));
        }
    });
}

void SimulatedMediationSdk::showBanner(const std::string& unit) {
    bool pay = false;
    Behaviour b;
    {
        std::lock_guard g(core_->m);
        auto it = state_->banners.find(unit);
        if (it == state_->banners.end()) return;
        it->second.shown = true;
        pay = it->second.loaded && it->second.impressionPending;
        // Cleared so that hiding and showing the same ad again does not pay twice; only a new fill
        // while hidden sets it again.
        it->second.impressionPending = false;
        b = it->second.behaviour;
        placeBanner(*core_, unit, *state_, &it->second);
    }
    if (!pay) return;
    std::weak_ptr<SimCore> weakCore = core_;
    std::weak_ptr<State> weakState = state_;
    // This method runs on the main thread, but listeners belong on the SDK thread, so the payment
    // is posted even though it has no delay.
    core_->post(0, [weakCore, weakState, unit, b] {
        auto core = weakCore.lock();
        auto state = weakState.lock();
        if (!core || !state) return;
        MediationBannerEvents ev;
        {
            std::lock_guard g(core->m);
            ev = state->bannerEvents;
        }
        core->emitPaid(Format::Banner, unit, b);
        call(ev.onRevenuePaid, unit, info(unit, b));
    });
}

void SimulatedMediationSdk::hideBanner(const std::string& unit) {
    std::lock_guard g(core_->m);
    auto it = state_->banners.find(unit);
    if (it == state_->banners.end()) return;
    // The loaded ad is kept, so a later showBanner() brings it back without a new load.
    it->second.shown = false;
    placeBanner(*core_, unit, *state_, &it->second);
}

void SimulatedMediationSdk::loadFullScreen(Format f, const std::string& unit) {
    {
        std::lock_guard g(core_->m);
        auto& slot = state_->slots(f)[unit];
        if (slot.state == State::FullScreen::Loading || slot.state == State::FullScreen::Loaded)
            return; // one ad per unit at a time
        // Set before the lock is released, so a second request made during the delay is turned
        // away above.
        slot.state = State::FullScreen::Loading;
    }
    Behaviour b = core_->lookup(f, unit);
    core_->emit("ad_request", f, unit);
    std::weak_ptr<SimCore> weakCore = core_;
    std::weak_ptr<State> weakState = state_;
    core_->post(b.delay, [weakCore, weakState, f, unit, b] {
        auto core = weakCore.lock();
        auto state = weakState.lock();
        if (!core || !state) return;
        {
            std::lock_guard g(core->m);
            auto& slot = state->slots(f)[unit];
            slot.state = b.fill ? State::FullScreen::Loaded : State::FullScreen::Idle;
            slot.behaviour = b;
        }
        // Only an event line is written: the full-screen subscription has no load callbacks, and
        // callers find out through ready().
        core->emit(b.fill ? "ad_loaded" : "ad_failed", f, unit);
    });
}

bool SimulatedMediationSdk::ready(Format f, const std::string& unit) const {
    std::lock_guard g(core_->m);
    auto& slots = state_->slots(f);
    // Uses find() so that asking about an unknown unit answers false without creating a slot.
    auto it = slots.find(unit);
    return it != slots.end() && it->second.state == State::FullScreen::Loaded;
}

void SimulatedMediationSdk::showFullScreen(Format f, const std::string& unit) {
    Behaviour b;
    {
        std::lock_guard g(core_->m);
        auto& slot = state_->slots(f)[unit];
        if (slot.state != State::FullScreen::Loaded) {
            logNote(Network::Mediation,
                    std::string(formatName(f)) + " " + unit + " shown while not ready; ignored");
            return;
        }
        // Claimed before the screen is asked, so ready() is already false while the ad is being
        // presented.
        slot.state = State::FullScreen::Shown;
        b = slot.behaviour;
    }
    std::weak_ptr<SimCore> weakCore = core_;
    std::weak_ptr<State> weakState = state_;
    // Runs an event of this format's subscription on the SDK thread.
    auto deliver = [weakCore, weakState, f, unit, b](auto pick, const char* kind) {
        auto core = weakCore.lock();
        auto state = weakState.lock();
        if (!core || !state) return;
        MediationFullScreenEvents ev;
        {
            std::lock_guard g(core->m);
            ev = state->events(f);
        }
        // A null `kind` skips the event line; revenue uses that because emitPaid() writes its own
        // line with the value and currency.
        if (kind) core->emit(kind, f, unit);
        call(pick(ev), unit, info(unit, b));
    };
    // Main thread, when the ad leaves the screen; its events follow on the SDK thread.
    auto onEnd = [weakCore, weakState, deliver, f, unit](bool completed) {
        auto core = weakCore.lock();
        auto state = weakState.lock();
        if (!core || !state) return;
        {
            std::lock_guard g(core->m);
            // Freed before the closing events are posted, so a load started in answer to onHidden
            // is not overwritten by this line.
            state->slots(f)[unit].state = State::FullScreen::Idle;
        }
        core->post(0, [deliver, f, completed] {
            // Reward and closing share one job, which fixes their order: the reward arrives before
            // onHidden. A rewarded ad closed early, or any interstitial, gets only the closing
            // event.
            if (completed && f == Format::Rewarded)
                deliver([](auto& ev) { return ev.onReceivedReward; }, "ad_reward");
            deliver([](auto& ev) { return ev.onHidden; }, "ad_closed");
        });
    };
    // Called without the mutex held, because onEnd locks it. The screen keeps onEnd until the ad
    // leaves, possibly after this SDK is destroyed; its weak pointers then make it do nothing.
    bool onScreen = core_->screen.present({Network::Mediation, f, unit, b.length, onEnd});
    if (!onScreen) {
        logNote(Network::Mediation, "another ad is on screen; " + unit + " not shown");
        std::lock_guard g(core_->m);
        // The ad was not used up, so it goes back to Loaded and can be shown later without a new
        // load.
        state_->slots(f)[unit].state = State::FullScreen::Loaded;
        return;
    }
    core_->emit("ad_show", f, unit);
    // Revenue is due as soon as the ad is on screen, whether or not it is watched to its end.
    core_->post(0, [deliver, weakCore, f, unit, b] {
        if (auto core = weakCore.lock()) core->emitPaid(f, unit, b);
        deliver([](auto& ev) { return ev.onRevenuePaid; }, nullptr);
    });
}

// This and the five methods below only fix the format; both formats share the same loading,
// readiness and showing code.
void SimulatedMediationSdk::loadInterstitial(const std::string& unit) {
    loadFullScreen(Format::Interstitial, unit);
}
bool SimulatedMediationSdk::isInterstitialReady(const std::string& unit) const {
    return ready(Format::Interstitial, unit);
}
void SimulatedMediationSdk::showInterstitial(const std::string& unit) {
    showFullScreen(Format::Interstitial, unit);
}
void SimulatedMediationSdk::loadRewardedAd(const std::string& unit) {
    loadFullScreen(Format::Rewarded, unit);
}
bool SimulatedMediationSdk::isRewardedAdReady(const std::string& unit) const {
    return ready(Format::Rewarded, unit);
}
void SimulatedMediationSdk::showRewardedAd(const std::string& unit) {
    showFullScreen(Format::Rewarded, unit);
}

} // namespace platform::ads
