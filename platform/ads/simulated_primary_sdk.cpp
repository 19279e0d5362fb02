/*
 * Plays the primary ad network locally: the fill table decides whether a request gets an ad, how
 * late it arrives and what it pays. The factory methods hand out ad objects that share one SimCore
 * with the SDK, so a single mutex guards their state and a single thread runs their completions. A
 * banner or full-screen request passes from load() through a delayed job to complete(), which
 * updates the state and then calls the listener. Full-screen shows go through the ad screen, which
 * may refuse them. Queued jobs keep their ad object alive, so an owner that wants no more
 * callbacks must call destroy().
 */
#include "platform/ads/simulated_primary_sdk.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "platform/ads/sim_core.h"

namespace platform::ads {

using sim::call;
using sim::logNote;
using sim::paidValue;

namespace {

// ---- primary: banner views ------------------------------------------------------------

class SimBanner final : public BannerView, public std::enable_shared_from_this<SimBanner> {
public:
    // The object must be owned by a shared_ptr, as createBanner() arranges, because load() and
    // show() call shared_from_this(). A medium rectangle is looked up and reported as MREC instead
    // of Banner.
    SimBanner(std::shared_ptr<SimCore> core, std::string unit, AdSize size, AdPosition pos,
              BannerListener l)
        : core_(std::move(core)), unit_(std::move(unit)), size_(size), pos_(pos),
          format_(size == kMediumRectangle ? Format::MREC : Format::Banner),
          listener_(std::move(l)) {}
    // The screen knows the banner by its address, so the entry must go before the memory does. A
    // finished job may drop the last reference, in which case this runs on the SDK thread.
    ~SimBanner() override { core_->screen.setBanner(this, std::nullopt); }

    void load(const AdRequest& request) override {
        int serial;
        {
            std::lock_guard g(core_->m);
            if (destroyed_) return;
            // Numbers the request so that complete() can spot a stale answer: after two quick
            // loads serial_ is 2, and the answer carrying 1 is dropped.
            serial = ++serial_;
            // The previous ad leaves the screen at once, and the place stays empty until the new
            // request is filled.
            loaded_ = false;
            updateScreenLocked();
        }
        Behaviour b = core_->lookup(format_, unit_);
        core_->emit("ad_request", format_, unit_, {{"extras", request.extras}});
        auto self = shared_from_this();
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
            // A banner filled while hidden has not paid yet. The first show() pays for it, and
            // clearing the flag stops a later hide() and show() from paying again.
            pay = loaded_ && impressionPending_;
            impressionPending_ = false;
            b = behaviour_;
        }
        if (pay) {
            auto self = shared_from_this();
            core_->post(0, [self, b] { self->paid(b); });
        }
    }
    void hide() override {
        std::lock_guard g(core_->m);
        shown_ = false;
        updateScreenLocked();
    }
    void destroy() override {
        std::lock_guard g(core_->m);
        destroyed_ = true;
        updateScreenLocked();
    }

private:
    // Settles the newest load. A filled banner that is visible pays right after onLoaded; a filled
    // but hidden one only sets impressionPending_ and waits for show().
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
        // paid() looks at destroyed_ again, because onLoaded may just have called destroy().
        if (pay) paid(b);
    }
    void paid(const Behaviour& b) { // SDK thread
        {
            std::lock_guard g(core_->m);
            if (destroyed_) return;
        }
        core_->emitPaid(format_, unit_, b);
        call(listener_.onPaid, paidValue(b));
    }
    // The caller holds core_->m. The banner is on screen only while it is loaded, shown and not
    // destroyed, so each change to one of these flags is followed by this call.
    void updateScreenLocked() {
        if (!loaded_ || !shown_ || destroyed_) {
            core_->screen.setBanner(this, std::nullopt);
            return;
        }
        // Starts at bottom centre (hAlign 0, vAlign 1), and each case changes only what differs:
        // TopRight becomes 1 and -1, Bottom stays as it is.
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
    // Fixed at construction, so the SDK thread reads it without taking the lock.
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
            state_ = State::Loading;
        }
        Behaviour b = core_->lookup(format_, unit_);
        core_->emit("ad_request", format_, unit_, {{"extras", request.extras}});
        auto self = shared_from_this();
        // No serial number is needed here, since an object leaves Idle once and never loads again.
        core_->post(b.delay, [self, b] { self->complete(b); });
    }
    bool isLoaded() const override {
        std::lock_guard g(core_->m);
        return state_ == State::Loaded && !destroyed_;
    }
    void show() override {
        Behaviour b;
        {
            std::lock_guard g(core_->m);
            if (destroyed_ || state_ != State::Loaded) {
                logNote(core_->network, std::string(formatName(format_)) + " " + unit_ +
                                            " shown before it loaded; ignored");
                return;
            }
            // Set before the lock is released, so that a second show() is turned away while
            // present() is still running.
            state_ = State::Shown;
            b = behaviour_;
        }
        auto self = shared_from_this();
        bool rewarded = format_ == Format::Rewarded;
        // Called without the lock. The callback holds the ad alive while it is on screen and
        // passes the end of the ad to closed() on the SDK thread.
        bool onScreen = core_->screen.present(
            {core_->network, format_, unit_, b.length, [self, rewarded](bool completed) {
                 self->core_->post(
                     0, [self, completed, rewarded] { self->closed(completed && rewarded); });
             }});
        if (!onScreen) {
            logNote(core_->network, "another ad is on screen; " + unit_ + " not shown");
            std::lock_guard g(core_->m);
            // The fill is kept after a refusal, so the same ad can be shown later.
            state_ = State::Loaded;
            return;
        }
        core_->emit("ad_show", format_, unit_);
        core_->post(0, [self, b] { self->impression(b); });
    }
    void destroy() override {
        std::lock_guard g(core_->m);
        destroyed_ = true;
    }

private:
    // Idle goes to Loading, then to Loaded or, without a fill, to Done. Loaded goes to Shown and
    // from there to Done, or back to Loaded if the screen refuses.
    enum class State { Idle, Loading, Loaded, Shown, Done };
    bool alive() const {
        std::lock_guard g(core_->m);
        return !destroyed_;
    }
    void complete(const Behaviour& b) { // SDK thread
        {
            std::lock_guard g(core_->m);
            if (destroyed_) return;
            // A miss is final for this object: load() accepts only Idle, so another try needs a
            // new ad.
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
    void impression(const Behaviour& b) { // SDK thread
        if (!alive()) return;
        call(listener_.onImpression);
        core_->emitPaid(format_, unit_, b);
        call(listener_.onPaid, paidValue(b));
    }
    // The reward comes before the close, so a listener that sums up in onClosed already knows
    // about it. For an interstitial `reward` is false even when the ad ran to its end.
    void closed(bool reward) { // SDK thread
        {
            std::lock_guard g(core_->m);
            if (destroyed_) return;
            state_ = State::Done;
        }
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
    // Built only after a fill, so there is no loading state and behaviour_ can stay const.
    SimAppOpen(std::shared_ptr<SimCore> core, std::string unit, Behaviour b)
        : core_(std::move(core)), unit_(std::move(unit)), behaviour_(std::move(b)) {}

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
                core_->post(0, [self] { self->failed("The ad has already been shown"); });
                return;
            }
            // Claims the single show under the lock; a later call gets onFailedToPresent instead
            // of a second ad.
            used_ = true;
        }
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
    // Returns a copy, so callbacks run without the lock and setListener() can replace the listener
    // meanwhile. A destroyed ad yields an empty listener, which call() skips.
    AppOpenListener listenerIfAlive() const {
        std::lock_guard g(core_->m);
        return destroyed_ ? AppOpenListener{} : listener_;
    }
    void presented() {
        auto l = listenerIfAlive();
        call(l.onPresented);
        // With none of these callbacks set, as after destroy(), the impression is not counted and
        // no ad_paid event goes out.
        if (!l.onPresented && !l.onPaid && !l.onDismissed) return;
        core_->emitPaid(Format::AppOpen, unit_, behaviour_);
        call(l.onPaid, paidValue(behaviour_));
    }
    void failed(const std::string& why) { call(listenerIfAlive().onFailedToPresent, why); }
    void dismissed() {
        auto l = listenerIfAlive();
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

// Ads still held keep the core alive, but post() finds no thread from here on and drops their
// jobs.
SimulatedPrimarySdk::~SimulatedPrimarySdk() { core_->thread.reset(); }

void SimulatedPrimarySdk::setRequestConfiguration(const RequestConfiguration& config) {
    config_ = config;
}

RequestConfiguration SimulatedPrimarySdk::requestConfiguration() const { return config_; }

void SimulatedPrimarySdk::initialize(std::function<void()> onComplete) {
    // The configuration is read at this moment, so setRequestConfiguration() has to come first for
    // the event to carry it.
    events::emit("ad_init",
                 {{"network", "primary"}, {"underAgeOfConsent", config_.tagForUnderAgeOfConsent}});
    core_->post(core_->fill.startDelay(Network::Primary),
                [fn = std::move(onComplete)] { call(fn); });
}

AdSize SimulatedPrimarySdk::anchoredAdaptiveBannerSize(Orientation o, int width) const {
    // Anchored adaptive banners are about a sixth of the width tall, within 50 to 90 units.
    int h = static_cast<int>(std::lround(width * (o == Orientation::Portrait ? 0.156 : 0.1)));
    // In portrait a width of 400 gives 62.4, rounded to 62; in landscape it gives 40, raised to
    // 50. A landscape width of 1000 gives 100 and is cut to 90.
    return {width, std::clamp(h, 50, 90)};
}

Orientation SimulatedPrimarySdk::orientation() const {
    auto* e = engine::Engine::currentOrNull();
    // Without an engine, or on a square screen, the answer is Portrait.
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

void SimulatedPrimarySdk::loadAppOpen(const std::string& unit, Orientation,
                                      const AdRequest& request, AppOpenResponse response) {
    Behaviour b = core_->lookup(Format::AppOpen, unit);
    core_->emit("ad_request", Format::AppOpen, unit, {{"extras", request.extras}});
    // Held weakly because the core owns the thread that stores this job; a strong pointer would
    // make the two keep each other alive.
    std::weak_ptr<SimCore> weak = core_;
    core_->post(b.delay, [weak, unit, b, response = std::move(response)] {
        auto core = weak.lock();
        if (!core) return;
        if (!b.fill) {
            core->emit("ad_failed", Format::AppOpen, unit);
            call(response, nullptr, std::string("No fill"));
            return;
        }
        core->emit("ad_loaded", Format::AppOpen, unit);
        // The new ad takes a strong reference to the core, so the core lasts at least as long as
        // the ad.
        call(response, std::make_shared<SimAppOpen>(core, unit, b), std::string());
    });
}

} // namespace platform::ads
