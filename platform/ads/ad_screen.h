// What the simulated ad networks put on the screen: the banners and the MREC at their
// anchors, and at most one full-screen ad (interstitial, rewarded, app-open) that takes the
// pointer until it is closed. Showing a full-screen ad pauses the application and closing it
// resumes it, as on a phone. The drawing is plain quads appended after the scene's.
//
// The screen is the top pointer layer (the hosts register it over the UI): while a
// full-screen ad shows, every press lands on it and nothing of the game beneath hears it;
// a banner's or the MREC's own rectangle takes the presses on it the same way. The close
// box (top right, an X, at least 64 px on a 540-pixel-wide screen) appears once the
// network's close rule allows; a tap on it (press and release inside it) closes the ad. A
// rewarded ad closed before it ran its length pays nothing. A finger already down on the game
// when a full-screen ad opens is taken over by the ad: the game hears its release at once.
#pragma once
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/draw/drawlist.h"
#include "engine/input/pointer_layer.h"
#include "platform/ads/ad_fill.h"

namespace platform::ads {

struct FullScreenShow {
    Network network = Network::Primary;
    Format format = Format::Interstitial;
    std::string unit;
    double length = 5; // seconds until the ad has run to its end
    // Called once when the ad leaves the screen; `completed`: it ran (or was watched) to
    // its end. Runs on the main thread; the SDK hands its events to its own thread.
    std::function<void(bool completed)> onEnd;
};

struct BannerPlacement {
    Network network = Network::Primary;
    Format format = Format::Banner;
    std::string unit;
    int width = 320, height = 50; // ad units (a 360-unit-wide phone)
    int hAlign = 0, vAlign = 1;   // -1 left/top, 0 centre, 1 right/bottom
};

// A rectangle on screen, pixels from the top left, y down.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(engine::Vec2 p) const {
        return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    }
    engine::Vec2 centre() const { return {x + w / 2, y + h / 2}; }
};

class AdScreen final : public engine::input::PointerLayer {
public:
    static constexpr int kScreenUnits = 360;  // the simulated phone's width in ad units
    static constexpr float kMinCloseBox = 64; // pixels, whatever the screen
    // Seconds an ad stays on screen before its close box appears. The platform sets it from
    // the fill table; without a rule the box is there at once.
    using CloseRule = std::function<double(const FullScreenShow&)>;
    void setCloseRule(CloseRule rule) { closeRule_ = std::move(rule); }

    // Main thread. False when a full-screen ad is on screen already.
    bool present(FullScreenShow show);
    bool fullScreenShowing() const { return current_.has_value(); }
    std::optional<FullScreenShow> current() const { return current_; }
    double shownFor() const;   // seconds of frame-clock time the current ad has been on screen
    double closeAfter() const; // when its close box appears (seconds after it showed)
    bool closable() const;     // its close box is on screen

    // The close box's rectangle on a screen of that size (drawn only while closable).
    static ScreenRect closeBox(int screenW, int screenH);
    // Where each banner lies on a screen of that size.
    std::vector<std::pair<BannerPlacement, ScreenRect>> bannerRects(int screenW, int screenH) const;

    // The driver's `ad` (a shortcut no player has). "" or one sentence saying why not.
    std::string close(); // at once, box or not; a rewarded ad closed before its end pays nothing
    std::string watch(); // runs the ad to its end, then closes it

    // The pointer layer; screen points are those of the running engine's screen.
    bool covers(engine::Vec2 screen) const override;
    engine::GameObject* pointerDown(engine::Vec2 screen) override;
    void pointerUp(engine::Vec2 screen) override;
    // "the rewarded ad", "the banner ad", ... for what lies at the point; "" for nothing.
    std::string describeAt(engine::Vec2 screen) const;
    std::string describe() const override; // the full-screen ad, else "an ad banner"

    // Banners on screen; any thread (the SDKs update them when loads complete).
    void setBanner(const void* key, std::optional<BannerPlacement> placement);
    std::vector<BannerPlacement> banners() const;

    void appendQuads(engine::draw::DrawList& list, int screenW, int screenH) const;

    void reset(); // drops everything without calling back (tests)

private:
    void end(bool completed);
    std::optional<FullScreenShow> current_;
    double shownAt_ = 0;
    double closeAfter_ = 0;
    bool pressOnClose_ = false; // the press the screen holds began on the shown close box
    CloseRule closeRule_;
    mutable std::mutex bannersLock_;
    std::vector<std::pair<const void*, BannerPlacement>> banners_;
};

// "app-open", "rewarded", ...: the format as a player would name it.
std::string adKindName(Format f);

} // namespace platform::ads
