// The phone the game runs on, as the game sees it: memory, graphics interface, reachability,
// application identifier, screen sleep, multi-touch, toasts, links, vibration and the share
// sheet. On the desktop this is a simulated phone whose facts tests and the driver set.
// Everything that leaves the game goes out as an event (platform/events.h). Main thread only.
#pragma once
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "engine/draw/drawlist.h"

namespace platform {

class Device {
public:
    virtual ~Device() = default;

    virtual int memoryMB() const = 0;
    virtual std::string graphicsDeviceVersion() const = 0; // e.g. "OpenGL ES 3.0"
    virtual bool internetReachable() const = 0;
    virtual std::string appIdentifier() const = 0;

    virtual void setScreenNeverSleeps(bool on) = 0;
    virtual bool screenNeverSleeps() const = 0;
    virtual void setMultiTouch(bool on) = 0;
    virtual bool multiTouch() const = 0;

    // Logged, drawn for a few seconds, and a `toast` event.
    virtual void toast(const std::string& text, bool longDuration) = 0;
    // http(s) links only: an `open_url` event; anything else is refused and logged (false).
    virtual bool openUrl(const std::string& url) = 0;
    virtual void vibrate() = 0;
    virtual void share(const std::string& file, const std::string& text,
                       const std::string& subject) = 0;
    // The local wall-clock time (stamps of shared pictures).
    virtual std::tm localTime() const = 0;
};

// The simulated phone. Its facts start as a mid-range phone and change only when told.
class SimulatedDevice final : public Device {
public:
    static constexpr int kDefaultMemoryMB = 3072;
    static constexpr const char* kDefaultGraphics = "OpenGL ES 3.0";
    static constexpr const char* kDefaultAppId = "com.lumiroot.kids.hairsalon";
    static constexpr int kDefaultPingMs = 40;

    int memoryMB() const override { return memoryMB_; }
    std::string graphicsDeviceVersion() const override { return graphics_; }
    bool internetReachable() const override { return online_; }
    std::string appIdentifier() const override { return appId_; }
    void setScreenNeverSleeps(bool on) override { screenOn_ = on; }
    bool screenNeverSleeps() const override { return screenOn_; }
    void setMultiTouch(bool on) override { multiTouch_ = on; }
    bool multiTouch() const override { return multiTouch_; }
    void toast(const std::string& text, bool longDuration) override;
    bool openUrl(const std::string& url) override;
    void vibrate() override;
    void share(const std::string& file, const std::string& text,
               const std::string& subject) override;
    std::tm localTime() const override; // the machine's, unless a fixed time was set

    // Switches (driver `device`, tests).
    void setLocalTime(std::optional<std::tm> fixed) { fixedTime_ = fixed; }
    // The wall clock (seconds since the epoch) the local time reads, unless a fixed time is
    // set; null: the machine's. Replays run their clock from the recorded launch.
    void setClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }
    void setOnline(bool on) { online_ = on; }
    void setMemoryMB(int mb) { memoryMB_ = mb; }
    void setGraphics(std::string name) { graphics_ = std::move(name); }
    void setAppIdentifier(std::string id) { appId_ = std::move(id); }

    // Ping answers. Simulated: the ping answers after `ms` of frame-clock time, or never
    // (nullopt). Real: a TCP connect to the pinged address.
    void setPingMs(std::optional<int> ms) {
        simulatedPing_ = true;
        pingMs_ = ms;
    }
    void useRealPing() { simulatedPing_ = false; }
    bool simulatedPing() const { return simulatedPing_; }
    std::optional<int> pingMs() const { return pingMs_; }

    // The toast on screen, for drawing: empty when none.
    std::string currentToast() const;
    // Draws the toast on screen (a dark pill near the bottom with the text), over everything.
    void appendToastQuads(engine::draw::DrawList& list, int screenWidth, int screenHeight) const;

private:
    int memoryMB_ = kDefaultMemoryMB;
    std::string graphics_ = kDefaultGraphics;
    bool online_ = true;
    std::string appId_ = kDefaultAppId;
    bool screenOn_ = false, multiTouch_ = true;
    bool simulatedPing_ = true;
    std::optional<int> pingMs_ = kDefaultPingMs;
    std::string toastText_;
    double toastUntil_ = 0;
    std::optional<std::tm> fixedTime_;
    std::function<std::time_t()> clock_;
};

} // namespace platform
