// What the simulated ad networks put on the screen: the banners and the MREC at their
// anchors, and at most one full-screen ad (interstitial, rewarded, app-open) that takes the
// pointer until it is closed. Showing a full-screen ad pauses the application and closing it
// resumes it, as on a phone. The drawing is plain quads appended after the scene's.
#pragma once
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/draw/drawlist.h"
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

class AdScreen {
public:
    static constexpr int kScreenUnits = 360; // the simulated phone's width in ad units

    // Main thread. False when a full-screen ad is on screen already.
    bool present(FullScreenShow show);
    bool fullScreenShowing() const { return current_.has_value(); }
    std::optional<FullScreenShow> current() const { return current_; }
    double shownFor() const; // seconds of frame-clock time the current ad has been on screen

    // The driver's `ad` and the player's taps. "" or one sentence saying why not.
    std::string close(); // a rewarded ad closed before its end pays nothing
    std::string watch(); // runs the ad to its end, then closes it

    // A press while a full-screen ad is on screen lands on the ad (true): on its close box
    // (top right) it closes the ad.
    bool pointerDown(engine::Vec2 screenPx, int screenW, int screenH);

    // Banners on screen; any thread (the SDKs update them when loads complete).
    void setBanner(const void* key, std::optional<BannerPlacement> placement);
    std::vector<BannerPlacement> banners() const;

    void appendQuads(engine::draw::DrawList& list, int screenW, int screenH) const;

    void reset(); // drops everything without calling back (tests)

private:
    void end(bool completed);
    std::optional<FullScreenShow> current_;
    double shownAt_ = 0;
    mutable std::mutex bannersLock_;
    std::vector<std::pair<const void*, BannerPlacement>> banners_;
};

} // namespace platform::ads
