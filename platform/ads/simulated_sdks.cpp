/*
 * Simulates two ad SDKs on a shared base: each SDK owns a SimCore with its own thread and mutex,
 * and the fill table supplies the outcome, delay and value of a request. The primary SDK returns
 * one object per ad, which carries its state and listener; the mediation SDK keeps its state in
 * maps keyed by unit and reports through subscriptions. In both, a load looks up its outcome,
 * emits ad_request and queues a job that changes state under the mutex, then emits events and runs
 * callbacks with the mutex released. Shows pass through the ad screen.
 */
#include "platform/ads/simulated_sdks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/events.h"
#include "platform/sim_thread.h"

namespace platform::ads {

// State that an SDK shares with its ads and jobs. Ad objects hold it by shared_ptr, so it can
// outlive the SDK; the fill table and the screen are plain references and must outlive every
// holder.
struct SimCore {
    SimCore(Network n, const FillTable& f, AdScreen& s) : network(n), fill(f), screen(s) {}
    Network network;
    const FillTable& fill;
    AdScreen& screen;
    // Not recursive, so a method that holds it must not call another one that locks, nor a
    // listener, which may call back into the ad.
    std::mutex m;                      // guards the state of every ad object of this SDK
    std::unique_ptr<SimThread> thread; // main thread only; null once the SDK is gone

    // Main thread: runs `job` on the SDK thread `delay` seconds from now.
    void post(double delay, std::function<void()> job) {
        // Turns a delay into a moment of the frame clock. A delay of 0 still goes through the SDK
        // thread. After the SDK has reset the thread, jobs are dropped without a word, so an ad
        // that outlives its SDK gets no more completions.
        if (thread) thread->post(frameNow() + delay, std::move(job));
    }
    Behaviour lookup(Format f, const std::string& unit) const {
        return fill.lookup(network, f, unit);
    }
    void emit(const char* kind, Format f, const std::string& unit,
              nlohmann::json extra = nlohmann::json::object()) const {
        // Written after the caller's fields, so these three names win over equal ones in `extra`.
        extra["network"] = networkName(network);
        extra["format"] = formatName(f);
        extra["unit"] = unit;
        events::emit(kind, std::move(extra));
    }
    // The value goes out unscaled: 0.0125 stays 0.0125 here, while a primary listener gets 12500
    // from paidValue().
    void emitPaid(Format f, const std::string& unit, const Behaviour& b) const {
        emit("ad_paid", f, unit, {{"value", b.value}, {"currency", b.currency}});
    }
};

namespace {

// Makes every callback optional: an unset one is skipped, where calling an empty std::function
// would throw.
template <class F, class... A> void call(const F& fn, A&&... args) {
    if (fn) fn(std::forward<A>(args)...);
}

AdValue paidValue(const Behaviour& b) {
    // Converts to millionths of the currency unit, so 0.0125 becomes 12500. Rounding matters
    // because the product can land just below a whole number, and a plain cast would then lose
    // one.
    return {static_cast<long long>(std::llround(b.value * 1e6)), b.currency};
}

void logNote(Network n, const std::string& what) {
    engine::log::info(std::string(n == Network::Primary ? "Primary" : "Mediation") +
                      " ad SDK: " + what);
}

// ---- primary: banner views ------------------------------------------------------------

class SimBanner final : public BannerView, public std::enable_shared_from_this<SimBanner> {
public:
    // Needs shared ownership from the start, since the jobs queued by load() and show() capture
    // shared_from_this(). The size also selects the format, so a medium rectangle uses the MREC
    // entry of the fill table.
    SimBanner(std::shared_ptr<SimCore> core, std::string unit, AdSize size, AdPosition pos,
              BannerListener l)
        : core_(std::move(core)), unit_(std::move(unit)), size_(size), pos_(pos),
          format_(size == kMediumRectangle ? Format::MREC : Format::Banner),
          listener_(std::move(l)) {}
    // Without this the screen would keep a placement under the address of a dead object, and a new
    // banner at the same address could take it over.
    ~SimBanner() override { core_->screen.setBanner(this, std::nullopt); }

    void load(const AdRequest& request) override {
        int serial;
        {
            std::lock_guard g(core_->m);
            if (destroyed_) return;
            // Each load outdates the ones before it. If load 1 takes longer than load 2, its
            // answer arrives with serial 1 while serial_ is 2, and complete() ignores it.
            serial = ++serial_;
            loaded_ = false;
            updateScreenLocked();
        }
        Behaviour b = core_->lookup(format_, unit_);
        core_->emit("ad_request", format_, unit_, {{"extras", request.extras}});
        auto self = shared_from_this();
        // The outcome is copied into the job, so the answer is settled when the request is made,
        // not when it arrives. The captured `self` keeps the banner alive until then.
        core_->post(b.delay, [self, serial, b] { self->complete(serial, b); });
    }
    void show() override {
        bool pay = false;
        Behaviour b;
        {
            std::lock_guard g(core_->m);
            if (destroyed_) return;
            shown_ = true;
            updateScreenLocked();
            // Pays once per fill. Take a load that completes while hidden: the flag is true, the
            // first show() queues paid(), and a following hide() and show() finds it false.
            pay = loaded_ && impressionPending_;
            impressionPending_ = false;
            b = behaviour_;
        }
        if (pay) {
            auto self = shared_from_this();
            core_->post(0, [self, b] { self->paid(b); });
        }
    }
    // Keeps the loaded ad, so show() can put it back without a new request.
    void hide() override {
        std::lock_guard g(core_->m);
        shown_ = false;
        updateScreenLocked();
    }
    // There is no way back: load() and show() return early from now on, and paid() and complete()
    // drop their callbacks.
    void destroy() override {
        std::lock_guard g(core_->m);
        destroyed_ = true;
        updateScreenLocked();
    }

private:
    // Decides under the lock and reports after it, so that a listener can call hide() or destroy()
    // without deadlock. Exactly one of paying now or marking the impression as pending applies to
    // a fill; a miss does neither.
    void complete(int serial, const Behaviour& b) { // SDK thread
        bool pay;
        {
            std::lock_guard g(core_->m);
            if (destroyed_ || serial != serial_) return;
            loaded_ = b.fill;
            behaviour_ = b;
            pay = b.fill && shown_;
            impressionPending_ = b.fill && !shown_;
            updateScreenLocked();
        }
        if (!b.fill) {
            core_->emit("ad_failed", format_, unit_);
            call(listener_.onFailedToLoad, std::string("No fill"));
            return;
        }
        core_->emit("ad_loaded", format_, unit_);
        call(listener_.onLoaded);
        if (pay) paid(b);
    }
    void paid(const Behaviour& b) { // SDK thread
        {
            // Needed although complete() has checked already: the job from show() runs later, and
            // onLoaded runs between that check and this one.
            std::lock_guard g(core_->m);
            if (destroyed_) return;
        }
        core_->emitPaid(format_, unit_, b);
        call(listener_.onPaid, paidValue(b));
    }
    // Expects core_->m to be held. It runs on the caller's thread and, through complete(), on the
    // SDK thread, so the screen gets banner changes from both.
    void updateScreenLocked() {
        if (!loaded_ || !shown_ || destroyed_) {
            core_->screen.setBanner(this, std::nullopt);
            return;
        }
        // The last two values are hAlign and vAlign: 0 is the middle, -1 is left or top, 1 is
        // right or bottom. Bottom centre is the default, so BottomLeft changes only hAlign and
        // Center only vAlign.
        BannerPlacement p{core_->network, format_, unit_, size_.width, size_.height, 0, 1};
        switch (pos_) {
        case AdPosition::Top:
            p.vAlign = -1;
            break;
        case AdPosition::Bottom:
            break;
        case AdPosition::TopLeft:
            p.hAlign = -1, p.vAlign = -1;
            break;
        case AdPosition::TopRight:
            p.hAlign = 1, p.vAlign = -1;
            break;
        case AdPosition::BottomLeft:
            p.hAlign = -1;
            break;
        case AdPosition::BottomRight:
            p.hAlign = 1;
            break;
        case AdPosition::Center:
            p.vAlign = 0;
            break;
        }
        core_->screen.setBanner(this, p);
    }

    std::shared_ptr<SimCore> core_;
    std::string unit_;
    AdSize size_;
    AdPosition pos_;
    Format format_;
    const BannerListener listener_;
    // Under core_->m:
    bool loaded_ = false, shown_ = true, destroyed_ = false, impressionPending_ = false;
    int serial_ = 0;
    Behaviour behaviour_;
};

// ---- primary: interstitial and rewarded -------------------------------------------------

class SimFullScreen final : public FullScreenAd,
                            public std::enable_shared_from_this<SimFullScreen> {
public:
    SimFullScreen(std::shared_ptr<SimCore> core, std::string unit, Format f, FullScreenListener l)
        : core_(std::move(core)), unit_(std::move(unit)), format_(f), listener_(std::move(l)) {}

    void load(const AdRequest& request) override {
        {
            std::lock_guard g(core_->m);
            if (destroyed_ || state_ != State::Idle) return; // one load per ad object
            // Taken before the lookup, so a second load() sees Loading and returns without a
            // request or an event.
            state_ = State::Loading;
        }
        Behaviour b = core_->lookup(format_, unit_);
        core_->emit("ad_request", format_, unit_, {{"extras", request.extras}});
        auto self = shared_from_this();
        core_->post(b.delay, [self, b] { self->complete(b); });
    }
    bool isLoaded() const override {
        std::lock_guard g(core_->m);
        return state_ == State::Loaded && !destroyed_;
    }
    // Shows a loaded ad once. Its state changes first, then the screen is asked, and only an
    // accepted ad emits ad_show and queues its impression.
    void show() override {
        Behaviour b;
        {
            std::lock_guard g(core_->m);
            if (destroyed_ || state_ != State::Loaded) {
                logNote(core_->network, std::string(formatName(format_)) + " " + unit_ +
                                            " shown before it loaded; ignored");
                return;
            }
            state_ = State::Shown;
            // Copied under the lock, so the impression job pays the value of this fill without
            // reading behaviour_ again.
            b = behaviour_;
        }
        auto self = shared_from_this();
        bool rewarded = format_ == Format::Rewarded;
        // The lock is released first because other code can run from here. The screen's callback
        // carries whether the ad was watched to the end; only a rewarded ad turns that into a
        // reward.
        bool onScreen = core_->screen.present(
            {core_->network, format_, unit_, b.length, [self, rewarded](bool completed) {
                 self->core_->post(
                     0, [self, completed, rewarded] { self->closed(completed && rewarded); });
             }});
        if (!onScreen) {
            logNote(core_->network, "another ad is on screen; " + unit_ + " not shown");
            std::lock_guard g(core_->m);
            // Undoes the Shown set above. Without it the ad would be lost: load() refuses any
            // state but Idle, and show() any but Loaded.
            state_ = State::Loaded;
            return;
        }
        core_->emit("ad_show", format_, unit_);
        core_->post(0, [self, b] { self->impression(b); });
    }
    // Only sets the flag and leaves the screen alone. If the ad is showing, closed() later returns
    // before any reward, event or callback.
    void destroy() override {
        std::lock_guard g(core_->m);
        destroyed_ = true;
    }

private:
    // Done is the end of the road, reached after a miss or after the ad has closed. isLoaded() is
    // true in Loaded alone, so it turns false as soon as show() claims the ad.
    enum class State { Idle, Loading, Loaded, Shown, Done };
    bool alive() const {
        std::lock_guard g(core_->m);
        return !destroyed_;
    }
    void complete(const Behaviour& b) { // SDK thread
        {
            std::lock_guard g(core_->m);
            if (destroyed_) return;
            state_ = b.fill ? State::Loaded : State::Done;
            behaviour_ = b;
        }
        if (b.fill) {
            core_->emit("ad_loaded", format_, unit_);
            call(listener_.onLoaded);
        } else {
            core_->emit("ad_failed", format_, unit_);
            call(listener_.onFailedToLoad, std::string("No fill"));
        }
    }
    // onImpression comes before the ad_paid event and onPaid. A destroyed ad gets none of them.
    void impression(const Behaviour& b) { // SDK thread
        if (!alive()) return;
        call(listener_.onImpression);
        core_->emitPaid(format_, unit_, b);
        call(listener_.onPaid, paidValue(b));
    }
    void closed(bool reward) { // SDK thread
        {
            std::lock_guard g(core_->m);
            if (destroyed_) return;
            state_ = State::Done;
        }
        // Reached with true only for a rewarded ad that ran to its end. The reward goes out before
        // the close, in events and in callbacks alike.
        if (reward) {
            core_->emit("ad_reward", format_, unit_);
            call(listener_.onUserEarnedReward);
        }
        core_->emit("ad_closed", format_, unit_);
        call(listener_.onClosed);
    }

    std::shared_ptr<SimCore> core_;
    std::string unit_;
    Format format_;
    const FullScreenListener listener_;
    State state_ = State::Idle;
    bool destroyed_ = false;
    Behaviour behaviour_;
};

// ---- primary: app-open ------------------------------------------------------------------

class SimAppOpen final : public AppOpenAd, public std::enable_shared_from_this<SimAppOpen> {
public:
    // Receives the outcome of a request already filled, so the value and length are fixed and can
    // be read without the lock.
    SimAppOpen(std::shared_ptr<SimCore> core, std::string unit, Behaviour b)
        : core_(std::move(core)), unit_(std::move(unit)), behaviour_(std::move(b)) {}

    // The listener arrives after the ad, unlike the other formats, which take it at construction.
    // That makes it changeable state and puts it under the lock.
    void setListener(AppOpenListener l) override {
        std::lock_guard g(core_->m);
        listener_ = std::move(l);
    }
    void show() override {
        auto self = shared_from_this();
        {
            std::lock_guard g(core_->m);
            if (destroyed_) return;
            if (used_) {
                // The refusal is posted instead of called here, so onFailedToPresent arrives on
                // the SDK thread and with the mutex free.
                core_->post(0, [self] { self->failed("The ad has already been shown"); });
                return;
            }
            used_ = true;
        }
        // The completed flag is ignored, since an app-open ad has no reward. The callback hops to
        // the SDK thread before dismissed() runs.
        bool onScreen = core_->screen.present(
            {core_->network, Format::AppOpen, unit_, behaviour_.length,
             [self](bool) { self->core_->post(0, [self] { self->dismissed(); }); }});
        if (!onScreen) {
            core_->post(0, [self] { self->failed("Another ad is on screen"); });
            return;
        }
        core_->emit("ad_show", Format::AppOpen, unit_);
        core_->post(0, [self] { self->presented(); });
    }
    void destroy() override {
        std::lock_guard g(core_->m);
        destroyed_ = true;
    }

private:
    AppOpenListener listenerIfAlive() const {
        std::lock_guard g(core_->m);
        // An empty listener stands for a destroyed ad, which spares the callers a separate check.
        return destroyed_ ? AppOpenListener{} : listener_;
    }
    void presented() {
        auto l = listenerIfAlive();
        call(l.onPresented);
        // Tells a destroyed or unobserved ad from a live one by its callbacks. If only onPaid is
        // set, for example, the payment is still counted.
        if (!l.onPresented && !l.onPaid && !l.onDismissed) return;
        core_->emitPaid(Format::AppOpen, unit_, behaviour_);
        call(l.onPaid, paidValue(behaviour_));
    }
    void failed(const std::string& why) { call(listenerIfAlive().onFailedToPresent, why); }
    void dismissed() {
        auto l = listenerIfAlive();
        // Emitted even after destroy(), which silences the callback but not this event.
        core_->emit("ad_closed", Format::AppOpen, unit_);
        call(l.onDismissed);
    }

    std::shared_ptr<SimCore> core_;
    std::string unit_;
    const Behaviour behaviour_;
    AppOpenListener listener_;
    bool used_ = false, destroyed_ = false;
};

} // namespace

// ---- the primary SDK --------------------------------------------------------------------

SimulatedPrimarySdk::SimulatedPrimarySdk(const FillTable& fill, AdScreen& screen)
    : core_(std::make_shared<SimCore>(Network::Primary, fill, screen)) {
    core_->thread = std::make_unique<SimThread>("primary ad SDK");
}

// Resetting the thread, not the core, is what ends the work: ads still held share the core, and
// post() checks the thread pointer.
SimulatedPrimarySdk::~SimulatedPrimarySdk() { core_->thread.reset(); }

void SimulatedPrimarySdk::setRequestConfiguration(const RequestConfiguration& config) {
    config_ = config;
}

RequestConfiguration SimulatedPrimarySdk::requestConfiguration() const { return config_; }

void SimulatedPrimarySdk::initialize(std::function<void()> onComplete) {
    events::emit("ad_init",
                 {{"network", "primary"}, {"underAgeOfConsent", config_.tagForUnderAgeOfConsent}});
    // The callback runs on the SDK thread after the start delay, and not at all if the SDK is
    // destroyed before post() can queue it.
    core_->post(core_->fill.startDelay(Network::Primary),
                [fn = std::move(onComplete)] { call(fn); });
}

AdSize SimulatedPrimarySdk::anchoredAdaptiveBannerSize(Orientation o, int width) const {
    // Anchored adaptive banners are about a sixth of the width tall, within 50 to 90 units.
    int h = static_cast<int>(std::lround(width * (o == Orientation::Portrait ? 0.156 : 0.1)));
    // The clamp decides at both ends. Portrait 320 gives 49.92 and rounds to 50, portrait 500
    // gives 78, and portrait 600 gives 93.6, cut from 94 to 90.
    return {width, std::clamp(h, 50, 90)};
}

Orientation SimulatedPrimarySdk::orientation() const {
    auto* e = engine::Engine::currentOrNull();
    // The comparison is strict and guarded against a null engine, so Portrait is the fallback for
    // both an equal width and height and no engine.
    return e && e->screenWidth() > e->screenHeight() ? Orientation::Landscape
                                                     : Orientation::Portrait;
}

std::shared_ptr<BannerView> SimulatedPrimarySdk::createBanner(const std::string& unit, AdSize size,
                                                              AdPosition position,
                                                              BannerListener listener) {
    return std::make_shared<SimBanner>(core_, unit, size, position, std::move(listener));
}

std::shared_ptr<FullScreenAd> SimulatedPrimarySdk::createInterstitial(const std::string& unit,
                                                                      FullScreenListener l) {
    return std::make_shared<SimFullScreen>(core_, unit, Format::Interstitial, std::move(l));
}

std::shared_ptr<FullScreenAd> SimulatedPrimarySdk::createRewarded(const std::string& unit,
                                                                  FullScreenListener l) {
    return std::make_shared<SimFullScreen>(core_, unit, Format::Rewarded, std::move(l));
}

// Unlike the other formats, the caller gets no object until the answer is in. The response is
// called once per job: with an ad on a fill, or with null and a reason on a miss.
void SimulatedPrimarySdk::loadAppOpen(const std::string& unit, Orientation,
                                      const AdRequest& request, AppOpenResponse response) {
    Behaviour b = core_->lookup(Format::AppOpen, unit);
    core_->emit("ad_request", Format::AppOpen, unit, {{"extras", request.extras}});
    std::weak_ptr<SimCore> weak = core_;
    core_->post(b.delay, [weak, unit, b, response = std::move(response)] {
        // Fails when the SDK and all its ads are gone; the response is then not called.
        auto core = weak.lock();
        if (!core) return;
        if (!b.fill) {
            core->emit("ad_failed", Format::AppOpen, unit);
            call(response, nullptr, std::string("No fill"));
            return;
        }
        core->emit("ad_loaded", Format::AppOpen, unit);
        call(response, std::make_shared<SimAppOpen>(core, unit, b), std::string());
    });
}

// ---- the mediation SDK ------------------------------------------------------------------

struct SimulatedMediationSdk::State {
    // Under core->m:
    std::string sdkKey;
    // Settings kept for reading back; ageRestricted also goes into the ad_init event.
    bool consent = false, ageRestricted = false;
    MediationBannerEvents bannerEvents;
    MediationFullScreenEvents interstitialEvents, rewardedEvents;
    struct Banner {
        BannerPosition position = BannerPosition::BottomCenter;
        // Starts hidden, unlike a primary banner, so nothing appears until showBanner() is called.
        bool loaded = false, shown = false, autoRefresh = true, impressionPending = false;
        int serial = 0;
        engine::Color background{0, 0, 0, 0};
        std::map<std::string, std::string> extras;
        Behaviour behaviour;
    };
    struct FullScreen {
        // A slot is reused for ad after ad, so it returns to Idle after a miss or a close instead
        // of ending in a final state.
        enum { Idle, Loading, Loaded, Shown } state = Idle;
        Behaviour behaviour;
    };
    // std::map keeps its elements at fixed addresses, and the address of a Banner is its key on
    // the screen. A container that moves its elements would leave the screen with dead keys.
    std::map<std::string, Banner> banners;
    std::map<std::string, FullScreen> interstitials, rewarded;
    // Anything but Interstitial falls to the rewarded side here and in events(), so callers must
    // pass one of these two formats.
    std::map<std::string, FullScreen>& slots(Format f) {
        return f == Format::Interstitial ? interstitials : rewarded;
    }
    MediationFullScreenEvents& events(Format f) {
        return f == Format::Interstitial ? interstitialEvents : rewardedEvents;
    }
};

namespace {
// The value is passed on as it is, not in millionths as in paidValue().
AdInfo info(const std::string& unit, const Behaviour& b) { return {unit, b.source, b.value}; }

// Brings the screen in line with the stored banner: places it when loaded and shown, removes it
// otherwise. The caller holds core.m, and `key` must be the address of this unit's Banner.
void placeBanner(SimCore& core, const std::string& unit, const SimulatedMediationSdk::State& state,
                 const void* key) {
    auto it = state.banners.find(unit);
    if (it == state.banners.end() || !it->second.loaded || !it->second.shown) {
        core.screen.setBanner(key, std::nullopt);
        return;
    }
    const auto& b = it->second;
    // The text must match exactly; "True" or "1" keeps the 320-unit width. The height is 50 either
    // way.
    bool adaptive = b.extras.count("adaptive_banner") && b.extras.at("adaptive_banner") == "true";
    BannerPlacement p{Network::Mediation,
                      Format::Banner,
                      unit,
                      adaptive ? AdScreen::kScreenUnits : 320,
                      50,
                      0,
                      1};
    // The arithmetic relies on the numeric order of BannerPosition, so reordering that enum moves
    // banners.
    int pos = static_cast<int>(b.position); // rows of three: top, centre, bottom
    // The outer rows run left, middle, right, but the centre row starts with its middle: 3 is
    // centre, 4 left, 5 right. So 0 gives -1, 2 gives 1, and 7 gives 0 in the bottom row.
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
    // Stopped before the loop, so no job can place a banner again after it was removed, and before
    // the lock, since a running job may be waiting for the same mutex.
    core_->thread.reset();
    std::lock_guard g(core_->m);
    // The keys point into state_, which is about to go, so each must leave the screen first.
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

// The ad_init event goes out with or without a key, but the callback follows only with one.
void SimulatedMediationSdk::initialize(std::function<void()> onInitialized) {
    bool keyed, restricted;
    {
        // Both values are copied in one locked step, so the event and the log call run without the
        // mutex.
        std::lock_guard g(core_->m);
        keyed = !state_->sdkKey.empty();
        restricted = state_->ageRestricted;
    }
    events::emit("ad_init", {{"network", "mediation"}, {"ageRestricted", restricted}});
    if (!keyed) { // the key itself never reaches a log line
        logNote(Network::Mediation, "no SDK key set; not started");
        return;
    }
    core_->post(core_->fill.startDelay(Network::Mediation),
                [fn = std::move(onInitialized)] { call(fn); });
}

void SimulatedMediationSdk::subscribeBanner(MediationBannerEvents events) {
    std::lock_guard g(core_->m);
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

// For a known unit this moves the banner and requests a new ad, while its shown flag, extras and
// current ad stay.
void SimulatedMediationSdk::createBanner(const std::string& unit, BannerPosition position) {
    {
        std::lock_guard g(core_->m);
        auto& b = state_->banners[unit];
        b.position = position;
        placeBanner(*core_, unit, *state_, &b);
    }
    // Outside the block above because loadBanner() takes the same mutex.
    loadBanner(unit);
}

void SimulatedMediationSdk::setBannerExtraParameter(const std::string& unit, const std::string& key,
                                                    const std::string& value) {
    std::lock_guard g(core_->m);
    auto it = state_->banners.find(unit);
    if (it == state_->banners.end()) return;
    it->second.extras[key] = value;
    // Placed again at once, so switching "adaptive_banner" changes the width of a banner already
    // on screen.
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

// Leaves the current ad on screen while the new one loads, where a primary banner clears its place
// first.
void SimulatedMediationSdk::loadBanner(const std::string& unit) {
    int serial;
    {
        std::lock_guard g(core_->m);
        auto it = state_->banners.find(unit);
        if (it == state_->banners.end()) {
            logNote(Network::Mediation, "load of banner " + unit + " that was never created");
            return;
        }
        // Outdates earlier requests for this unit: if two are under way, only the answer with the
        // higher number is used.
        serial = ++it->second.serial;
    }
    Behaviour b = core_->lookup(Format::Banner, unit);
    core_->emit("ad_request", Format::Banner, unit);
    std::weak_ptr<SimCore> weakCore = core_;
    std::weak_ptr<State> weakState = state_;
    core_->post(b.delay, [weakCore, weakState, unit, serial, b] {
        auto core = weakCore.lock();
        auto state = weakState.lock();
        if (!core || !state) return;
        MediationBannerEvents ev;
        bool pay;
        {
            std::lock_guard g(core->m);
            auto& banner = state->banners[unit];
            // Checked before anything changes, so a late answer cannot replace a newer ad, nor
            // emit an event.
            if (banner.serial != serial) return;
            // A miss also clears an ad that was still showing, since placeBanner() removes
            // whatever is not loaded.
            banner.loaded = b.fill;
            banner.behaviour = b;
            pay = b.fill && banner.shown;
            banner.impressionPending = b.fill && !banner.shown;
            placeBanner(*core, unit, *state, &banner);
            // The subscription is read when the answer arrives, so one made after the request
            // still hears of it. The copy lets callbacks run with the mutex free.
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

// Pays for an ad that was filled while hidden. If nothing is loaded yet, the flag makes the banner
// appear on completion, and the load job pays then.
void SimulatedMediationSdk::showBanner(const std::string& unit) {
    bool pay = false;
    Behaviour b;
    {
        std::lock_guard g(core_->m);
        auto it = state_->banners.find(unit);
        if (it == state_->banners.end()) return;
        it->second.shown = true;
        pay = it->second.loaded && it->second.impressionPending;
        // Cleared with the decision under one lock, so two calls in a row cannot both pay for the
        // same fill.
        it->second.impressionPending = false;
        b = it->second.behaviour;
        placeBanner(*core_, unit, *state_, &it->second);
    }
    if (!pay) return;
    std::weak_ptr<SimCore> weakCore = core_;
    std::weak_ptr<State> weakState = state_;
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

// The ad stays loaded, so showBanner() brings it back, and without a second payment if it has paid
// already.
void SimulatedMediationSdk::hideBanner(const std::string& unit) {
    std::lock_guard g(core_->m);
    auto it = state_->banners.find(unit);
    if (it == state_->banners.end()) return;
    it->second.shown = false;
    placeBanner(*core_, unit, *state_, &it->second);
}

void SimulatedMediationSdk::loadFullScreen(Format f, const std::string& unit) {
    {
        std::lock_guard g(core_->m);
        // The first use of a unit creates an Idle slot, so there is no create call for full-screen
        // ads.
        auto& slot = state_->slots(f)[unit];
        if (slot.state == State::FullScreen::Loading || slot.state == State::FullScreen::Loaded)
            return; // one ad per unit at a time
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
            // A miss frees the slot, so the same unit can be requested again straight away.
            slot.state = b.fill ? State::FullScreen::Loaded : State::FullScreen::Idle;
            slot.behaviour = b;
        }
        core->emit(b.fill ? "ad_loaded" : "ad_failed", f, unit);
    });
}

// Looks the unit up with find(), so asking about an unknown one gives false and adds no slot.
bool SimulatedMediationSdk::ready(Format f, const std::string& unit) const {
    std::lock_guard g(core_->m);
    auto& slots = state_->slots(f);
    auto it = slots.find(unit);
    return it != slots.end() && it->second.state == State::FullScreen::Loaded;
}

// Claims the slot, asks the screen, then reports. The two lambdas live on after this method
// returns, so they capture copies and weak pointers, never references to locals.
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
            // Freed before the closing events are queued, so a load that follows onHidden is not
            // overwritten by this change.
            state->slots(f)[unit].state = State::FullScreen::Idle;
        }
        core->post(0, [deliver, f, completed] {
            // Both calls share one job, so the reward always precedes the close. An ad cut short,
            // or an interstitial, gets only onHidden.
            if (completed && f == Format::Rewarded)
                deliver([](auto& ev) { return ev.onReceivedReward; }, "ad_reward");
            deliver([](auto& ev) { return ev.onHidden; }, "ad_closed");
        });
    };
    // The mutex is free here because onEnd locks it; holding it would deadlock if the screen ended
    // the ad within this call.
    bool onScreen = core_->screen.present({Network::Mediation, f, unit, b.length, onEnd});
    if (!onScreen) {
        logNote(Network::Mediation, "another ad is on screen; " + unit + " not shown");
        std::lock_guard g(core_->m);
        // A refused ad was not used up: the unit counts as ready again and needs no new load.
        state_->slots(f)[unit].state = State::FullScreen::Loaded;
        return;
    }
    core_->emit("ad_show", f, unit);
    core_->post(0, [deliver, weakCore, f, unit, b] {
        // emitPaid() sends the ad_paid event itself, which is why deliver() gets a null kind
        // below.
        if (auto core = weakCore.lock()) core->emitPaid(f, unit, b);
        deliver([](auto& ev) { return ev.onRevenuePaid; }, nullptr);
    });
}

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
