// Screenshot sharing: the frame as drawn (the host's end-of-frame capture, right way up),
// written as PNG on the files lane, then the platform's share sheet with that file.
//
// ShareScreen is the one path of every share (the test panel's and GeneralScript's). One
// share runs at a time: a press while one is being captured or written is ignored. A write
// goes to a new file renamed over the old, so a share never sees half a picture; a capture or
// write that fails logs one line naming the file and shares nothing.
#pragma once
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "platform/screen_capture.h"

namespace game {

struct ShareRequest {
    std::string file; // where the PNG goes (its folder is made if missing)
    std::string text, subject;
};

// "202437_952" for 7 March 2024 at 09:05:02: year, month, day, "_", hour, minute, second,
// each without leading zeros.
std::string ShareStamp(const std::tm& local);

// The one share under way: a sequence that shares holds the slot from its first line.
class ShareSlot {
public:
    ShareSlot();
    ~ShareSlot();
    ShareSlot(const ShareSlot&) = delete;
    ShareSlot& operator=(const ShareSlot&) = delete;
    explicit operator bool() const { return held_; } // false: another share holds it
    static bool taken();

private:
    bool held_ = false;
};

// The share as a sequence: captures the frame being drawn, calls `captured`, writes the PNG,
// shares. `written` tells whether the file was written; `picture` keeps the capture.
engine::Task ShareScreen(ShareRequest request, std::function<void()> captured = {},
                         bool* written = nullptr,
                         std::shared_ptr<const platform::PendingCapture>* picture = nullptr);

// The shared-picture component: takes a screenshot with one object hidden and one shown for
// the picture, saves it in the persistent folder's share sub-folder (a setting) as
// "TempImages" + stamp + ".png" and shares it with the ad manager's textToShare.
class GeneralScript : public engine::Component {
    SALON_COMPONENT(GeneralScript)
public:
    static inline engine::Ref<GeneralScript> _instance; // the one that woke first
    std::shared_ptr<const platform::PendingCapture> textureToSave;
    std::string fileNameByDate;
    std::string imageFinalPath;

    void awake() override;
    // Hides `hide` and shows `show` for the picture (either may be null).
    void TakeScreenshotAndShare(engine::GameObject* hide, engine::GameObject* show);
    engine::Task TakeScreenShot(engine::Ref<engine::GameObject> hide,
                                engine::Ref<engine::GameObject> show);
};

// A share button's target: GeneralScript's share with nothing hidden or shown.
class ShareScreenScript_LR : public engine::Component {
    SALON_COMPONENT(ShareScreenScript_LR)
public:
    void ShareScreenShot();
};

} // namespace game
