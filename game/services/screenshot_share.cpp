/*
 * Turns the drawn frame into a PNG file and passes that file to the device's share call.
 * ShareScreenShot looks up the GeneralScript in _instance, whose TakeScreenshotAndShare starts the
 * TakeScreenShot coroutine; this takes the slot, names the file, switches the objects for the
 * picture and awaits ShareScreen for the capture, the write and the share. The flag g_shareTaken,
 * held through a ShareSlot, turns a second share away until the first sequence ends.
 */
#include "game/services/screenshot_share.h"

#include "engine/core/log.h"
#include "game/services/services_settings.h"
#include "game/shell/ads_call.h"
#include "platform/files.h"
#include "platform/jobs.h"
#include "platform/picture.h"
#include "platform/platform.h"

namespace game {

namespace {
bool g_shareTaken = false;

// "a/b.png" gives "a"; a name without a slash gives an empty folder.
std::string folderOf(const std::string& file) {
    const auto slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}
} // namespace

std::string ShareStamp(const std::tm& t) {
    auto n = [](int v) { return std::to_string(v); };
    // std::tm counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3.
    return n(t.tm_year + 1900) + n(t.tm_mon + 1) + n(t.tm_mday) + "_" + n(t.tm_hour) + n(t.tm_min) +
           n(t.tm_sec);
}

ShareSlot::ShareSlot() : held_(!g_shareTaken) {
    if (held_) g_shareTaken = true;
}
ShareSlot::~ShareSlot() {
    // A slot that was refused must leave the flag alone, or its end would free the slot of the
    // share still running.
    if (held_) g_shareTaken = false;
}
bool ShareSlot::taken() { return g_shareTaken; }

// Takes no slot itself: the caller holds a ShareSlot around it. `written` and `picture` are
// written through after waits, so what they point to must outlive the sequence.
engine::Task ShareScreen(ShareRequest request, std::function<void()> captured, bool* written,
                         std::shared_ptr<const platform::PendingCapture>* picture) {
    if (written) *written = false;
    auto shot = platform::captureScreen();
    co_await engine::waitUntil([&shot] { return shot->done; });
    if (picture) *picture = shot;
    // Called before the capture is tested, so the hidden and shown objects are put back after a
    // failed capture too.
    if (captured) captured();
    if (!shot->picture.ok()) {
        engine::log::warn("Share: " + request.file + " is not written, the screen was not " +
                          "captured (" + shot->picture.error + "); nothing is shared");
        co_return;
    }
    // Encoding and writing off the main thread; the file appears whole or not at all.
    auto write = platform::runJob(platform::Lane::Files, [shot, file = request.file] {
        const platform::ScreenPicture& p = shot->picture;
        // The job's result is its error text; an empty one means that the file was written. The
        // job shares ownership of the capture, so the pixels last until it ends.
        std::string error;
        if (!platform::makeFolder(folderOf(file), &error)) return error;
        const std::vector<uint8_t> png = platform::encodePng(p.rgb.data(), p.width, p.height, 3);
        if (png.empty()) return std::string("cannot encode the picture as PNG");
        platform::writeFileAtomically(file, png.data(), png.size(), &error);
        return error;
    });
    co_await engine::waitUntil([&write] { return write.done(); });
    if (!write.result().empty()) {
        engine::log::warn("Share: " + request.file + " is not written (" + write.result() +
                          "); nothing is shared");
        co_return;
    }
    if (written) *written = true;
    platform::device().share(request.file, request.text, request.subject);
}

// ---- GeneralScript ------------------------------------------------------------------------

void GeneralScript::awake() {
    if (!_instance) _instance = this;
}

void GeneralScript::TakeScreenshotAndShare(engine::GameObject* hide, engine::GameObject* show) {
    // Tested here so that an ignored press is logged; the slot itself is taken inside the
    // coroutine.
    if (ShareSlot::taken()) {
        engine::log::info("Share: a share is under way; this one is ignored");
        return;
    }
    startCoroutine(TakeScreenShot(hide, show), "TakeScreenShot");
}

engine::Task GeneralScript::TakeScreenShot(engine::Ref<engine::GameObject> hide,
                                           engine::Ref<engine::GameObject> show) {
    // Lives in the coroutine's frame, so every co_return below frees it.
    ShareSlot slot;
    if (!slot) co_return;
    const std::string base = platform::persistentFolder();
    if (base.empty()) {
        engine().reportContentError(this, "TakeScreenShot", "this run keeps no files to share");
        co_return;
    }
    fileNameByDate = ShareStamp(platform::device().localTime());
    ShareRequest request;
    request.file =
        platform::pathIn(platform::pathIn(base, ServicesSettings::current().shareSubFolder),
                         "TempImages" + fileNameByDate + ".png");
    callAds(*this, "TakeScreenShot", [&](AdsManager& ads) { request.text = ads.textToShare; });
    if (hide) hide->setActive(false);
    if (show) show->setActive(true);
    // The objects are switched before this wait, so that the frame to be captured is drawn with
    // them changed.
    co_await engine::endOfFrame();
    bool written = false;
    // Named first: a temporary inside co_await is destroyed twice by GCC 12.
    std::function<void()> restore = [hide, show] {
        if (hide) hide->setActive(true);
        if (show) show->setActive(false);
    };
    co_await ShareScreen(request, std::move(restore), &written, &textureToSave);
    // After a failed share the path of the last written picture stays.
    if (written) imageFinalPath = request.file;
}

void ShareScreenScript_LR::ShareScreenShot() {
    GeneralScript* shared = GeneralScript::_instance.get();
    if (!shared) {
        engine().reportContentError(this, "ShareScreenShot", "no GeneralScript in this scene");
        return;
    }
    shared->TakeScreenshotAndShare(nullptr, nullptr);
}

SALON_REFLECT(GeneralScript, r) {
    r.field("fileNameByDate", &GeneralScript::fileNameByDate);
    r.field("imageFinalPath", &GeneralScript::imageFinalPath);
    r.staticField("_instance", &GeneralScript::_instance);
}

SALON_REFLECT(ShareScreenScript_LR, r) {
    r.method("ShareScreenShot", &ShareScreenScript_LR::ShareScreenShot);
}

} // namespace game
