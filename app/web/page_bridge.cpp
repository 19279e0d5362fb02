#include "app/web/page_bridge.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/events.h"

namespace web::page {

namespace {

// The page's side lives in page/salon.js as Module.salonPage.
EM_JS(void, jsToast, (const char* text, int longDuration),
      { Module.salonPage.toast(UTF8ToString(text), !!longDuration); });
EM_JS(void, jsOpenLink, (const char* url), { Module.salonPage.openLink(UTF8ToString(url)); });
EM_JS(void, jsShare, (const char* file, const char* text, const char* subject),
      { Module.salonPage.share(UTF8ToString(file), UTF8ToString(text), UTF8ToString(subject)); });
EM_JS(void, jsFail, (const char* sentence), { Module.salonPage.fail(UTF8ToString(sentence)); });
EM_JS(void, jsFirstFrame, (), { Module.salonPage.firstFrame(); });
// "" when the browser keeps local storage for the page, else why not (malloc'd).
EM_JS(char*, jsStorageProblem, (), {
    var why = Module.salonPage.storageProblem || "";
    var n = lengthBytesUTF8(why) + 1;
    var p = _malloc(n);
    stringToUTF8(why, p, n);
    return p;
});
// 1 when the file's text is now in local storage.
EM_JS(int, jsSaveFile, (const char* path),
      { return Module.salonPage.saveFile(UTF8ToString(path)) ? 1 : 0; });

// A gallery picture's bytes into local storage (1 when kept), or out of it.
EM_JS(int, jsSaveBinaryFile, (const char* path),
      { return Module.salonPage.saveBinaryFile(UTF8ToString(path)) ? 1 : 0; });
EM_JS(void, jsForgetFile, (const char* path), { Module.salonPage.forgetFile(UTF8ToString(path)); });

struct FileState {
    bool exists = false;
    ino_t ino = 0;
    off_t size = 0;
    time_t mtime = 0;
    bool operator==(const FileState&) const = default;
};

FileState stateOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return {};
    return {true, st.st_ino, st.st_size, st.st_mtime};
}

struct Bridge {
    engine::Engine* engine = nullptr;
    bool driven = false;
    size_t cursor = 0;
    bool storage = false;
    bool saveFailing = false;
    std::string store;
    FileState saved;
};
Bridge bridge;

void forwardEvents() {
    size_t next = bridge.cursor;
    for (const auto& e : platform::events::since(bridge.cursor, &next)) {
        const std::string kind = e.value("kind", "");
        if (kind == "toast") {
            jsToast(e.value("text", "").c_str(), e.value("long", false));
        } else if (kind == "open_url") {
            if (!bridge.driven) jsOpenLink(e.value("url", "").c_str());
        } else if (kind == "share") {
            jsShare(e.value("file", "").c_str(), e.value("text", "").c_str(),
                    e.value("subject", "").c_str());
        } else if (kind == "gallery" && bridge.storage) {
            const std::string file = e.value("file", "");
            if (e.value("action", "") != "saved")
                jsForgetFile(file.c_str());
            else if (!jsSaveBinaryFile(file.c_str()))
                engine::log::warn("Gallery: the browser refused to keep " + file +
                                  "; it lasts until the page closes");
        }
    }
    bridge.cursor = next;
}

// The store file is replaced whole (written aside, then renamed), so a new inode or size
// or time means a finished write; its text then goes to local storage in one piece.
void saveStore() {
    if (!bridge.storage || bridge.store.empty()) return;
    FileState now = stateOf(bridge.store);
    if (now == bridge.saved || !now.exists) return;
    if (jsSaveFile(bridge.store.c_str())) {
        bridge.saved = now;
        bridge.saveFailing = false;
    } else if (!bridge.saveFailing) {
        bridge.saveFailing = true;
        engine::log::warn("Store: the browser refused to keep " + bridge.store +
                          "; it is retried after the next write");
        bridge.saved = now;
    }
}

} // namespace

void start(engine::Engine& engine, bool drivenPage) {
    bridge = {};
    bridge.engine = &engine;
    bridge.driven = drivenPage;
    bridge.cursor = platform::events::count();
    bridge.store = engine.prefs().filePath();
    char* why = jsStorageProblem();
    bridge.storage = why[0] == 0;
    if (!bridge.storage)
        engine::log::warn(std::string("Store: the browser keeps no storage for this page (") + why +
                          "); preferences last until the page closes");
    std::free(why);
    bridge.saved = stateOf(bridge.store); // as the page put it back
}

void sync() {
    if (!bridge.engine) return;
    forwardEvents();
    saveStore();
}

void fail(const std::string& sentence) { jsFail(sentence.c_str()); }

void firstFrameDrawn() { jsFirstFrame(); }

} // namespace web::page
