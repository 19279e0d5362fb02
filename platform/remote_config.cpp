#include "platform/remote_config.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>
#else
#include <curl/curl.h>
#endif

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/log.h"
#include "nlohmann/json.hpp"

namespace platform {

int RemoteConfig::subscribeFetchCompleted(Listener listener) {
    std::lock_guard g(m_);
    listeners_[nextId_] = std::move(listener);
    return nextId_++;
}

void RemoteConfig::unsubscribe(int id) {
    std::lock_guard g(m_);
    listeners_.erase(id);
}

std::string RemoteConfig::getString(const std::string& key, const std::string& fallback) const {
    std::lock_guard g(m_);
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return fallback;
}

void RemoteConfig::setDefaults(std::map<std::string, std::string> defaults) {
    std::lock_guard g(m_);
    defaults_ = std::move(defaults);
}

void RemoteConfig::complete(const FetchStatus& status, std::map<std::string, std::string> values) {
    std::map<int, Listener> listeners;
    {
        std::lock_guard g(m_);
        if (status.success) values_ = std::move(values);
        listeners = listeners_;
    }
    for (auto& [id, l] : listeners)
        if (l) l(status);
}

bool RemoteConfig::parseDocument(const std::string& text, std::map<std::string, std::string>& out,
                                 std::string& error) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "the fetched document is not one JSON object";
        return false;
    }
    for (auto& [k, v] : j.items())
        out[k] = v.is_string() ? v.get<std::string>() : v.dump();
    return true;
}

// ---- file source ----------------------------------------------------------------------

FileRemoteConfig::FileRemoteConfig(std::string path) : path_(std::move(path)) {}

void FileRemoteConfig::fetch() {
    thread_.post(frameNow(), [this] {
        std::ifstream in(path_, std::ios::binary);
        if (!in) return complete({false, "no remote configuration file " + path_});
        std::stringstream ss;
        ss << in.rdbuf();
        std::map<std::string, std::string> values;
        std::string error;
        if (!parseDocument(ss.str(), values, error)) return complete({false, path_ + ": " + error});
        complete({true, ""}, std::move(values));
    });
}

// ---- http(s) source -------------------------------------------------------------------

#ifdef __EMSCRIPTEN__
// The browser has no curl and one thread: the request goes through fetch and completes on
// the main thread between frames.
namespace {
bool isWebAddress(const std::string& s) {
    return s.rfind("https://", 0) == 0 || s.rfind("http://", 0) == 0;
}

// Requests in flight and who asked; a source destroyed meanwhile is no longer here.
std::map<emscripten_fetch_t*, UrlRemoteConfig*>& inFlight() {
    static std::map<emscripten_fetch_t*, UrlRemoteConfig*> m;
    return m;
}
} // namespace

UrlRemoteConfig::UrlRemoteConfig(std::string url, double timeoutSeconds, long maxBytes)
    : url_(std::move(url)), timeout_(timeoutSeconds), maxBytes_(maxBytes) {}

UrlRemoteConfig::~UrlRemoteConfig() {
    stopping_ = true;
    for (auto it = inFlight().begin(); it != inFlight().end();)
        it = it->second == this ? inFlight().erase(it) : std::next(it);
}

void UrlRemoteConfig::fetch() {
    if (running_.exchange(true)) return;
    using Finish = std::function<void(emscripten_fetch_t*)>;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs = static_cast<unsigned long>(timeout_ * 1000);
    attr.userData = new Finish([this](emscripten_fetch_t* f) {
        FetchStatus status;
        std::map<std::string, std::string> values;
        if (f->status == 0)
            status.error = "the request failed (offline, timed out, or refused by the server)";
        else if (f->numBytes > static_cast<uint64_t>(maxBytes_))
            status.error = "the response is larger than " + std::to_string(maxBytes_) + " bytes";
        else if (f->status != 200)
            status.error = "HTTP status " + std::to_string(f->status);
        else
            status.success = parseDocument(std::string(f->data, static_cast<size_t>(f->numBytes)),
                                           values, status.error);
        running_ = false;
        if (!stopping_) complete(status, std::move(values));
    });
    attr.onsuccess = attr.onerror = [](emscripten_fetch_t* f) {
        std::unique_ptr<Finish> finish(static_cast<Finish*>(f->userData));
        auto it = inFlight().find(f);
        if (it != inFlight().end()) {
            inFlight().erase(it);
            (*finish)(f);
        }
        emscripten_fetch_close(f);
    };
    if (emscripten_fetch_t* f = emscripten_fetch(&attr, url_.c_str())) {
        inFlight()[f] = this;
    } else {
        delete static_cast<Finish*>(attr.userData);
        running_ = false;
        complete({false, "cannot start a web request"});
    }
}
#else
namespace {
struct Download {
    std::string body;
    long maxBytes;
    bool tooLarge = false;
    const std::atomic<bool>* stopping;
};

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* d = static_cast<Download*>(user);
    size_t n = size * count;
    if (static_cast<long>(d->body.size() + n) > d->maxBytes) {
        d->tooLarge = true;
        return 0; // aborts the transfer
    }
    d->body.append(data, n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Download*>(user)->stopping->load() ? 1 : 0;
}

bool isWebAddress(const std::string& s) {
    return s.rfind("https://", 0) == 0 || s.rfind("http://", 0) == 0;
}
} // namespace

UrlRemoteConfig::UrlRemoteConfig(std::string url, double timeoutSeconds, long maxBytes)
    : url_(std::move(url)), timeout_(timeoutSeconds), maxBytes_(maxBytes) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

UrlRemoteConfig::~UrlRemoteConfig() {
    stopping_ = true;
    if (worker_.joinable()) worker_.join();
}

void UrlRemoteConfig::fetch() {
    if (running_.exchange(true)) return;
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread([this] {
        Download d{"", maxBytes_, false, &stopping_};
        CURL* c = curl_easy_init();
        FetchStatus status;
        std::map<std::string, std::string> values;
        if (!c) {
            status.error = "cannot start a web request";
        } else {
            curl_easy_setopt(c, CURLOPT_URL, url_.c_str());
            curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
            curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_ * 1000));
            curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes_));
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &d);
            curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
            curl_easy_setopt(c, CURLOPT_XFERINFODATA, &d);
            curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
            CURLcode rc = curl_easy_perform(c);
            long code = 0;
            curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
            curl_easy_cleanup(c);
            if (d.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
                status.error =
                    "the response is larger than " + std::to_string(maxBytes_) + " bytes";
            else if (rc != CURLE_OK)
                status.error = curl_easy_strerror(rc);
            else if (code != 200)
                status.error = "HTTP status " + std::to_string(code);
            else
                status.success = parseDocument(d.body, values, status.error);
        }
        if (!stopping_) complete(status, std::move(values));
        running_ = false;
    });
}

#endif

// ---- choosing the source --------------------------------------------------------------

std::unique_ptr<RemoteConfig> makeRemoteConfig(const std::string& settingsFile,
                                               const std::string& dataDir) {
    std::string source = "remote_config.json";
    double timeout = 10;
    long maxBytes = 64 * 1024;
    std::map<std::string, std::string> defaults;
    auto bad = [&](const std::string& path, const std::string& what) {
        engine::log::warn(settingsFile + ": " + path + ": " + what +
                          "; remote configuration read from the data folder");
        source = "remote_config.json";
        defaults.clear();
    };
    std::ifstream in(settingsFile);
    if (in) {
        auto j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            bad("$", "not one JSON object");
        } else {
            for (auto& [k, v] : j.items()) {
                if (k == "source" && v.is_string() && !v.get<std::string>().empty()) {
                    source = v.get<std::string>();
                } else if (k == "timeoutSeconds" && v.is_number() && v.get<double>() > 0) {
                    timeout = v.get<double>();
                } else if (k == "maxBytes" && v.is_number_integer() && v.get<long>() > 0) {
                    maxBytes = v.get<long>();
                } else if (k == "defaults" && v.is_object()) {
                    for (auto& [dk, dv] : v.items())
                        defaults[dk] = dv.is_string() ? dv.get<std::string>() : dv.dump();
                } else {
                    bad("$." + k, "unknown key or wrong type");
                    break;
                }
            }
        }
    }
    std::unique_ptr<RemoteConfig> rc;
    if (isWebAddress(source)) {
        rc = std::make_unique<UrlRemoteConfig>(source, timeout, maxBytes);
    } else {
        // A plain file name inside the data folder, nothing else.
        if (source.find('/') != std::string::npos || source.find('\\') != std::string::npos ||
            source == "." || source == "..") {
            bad("$.source", "neither an http(s) address nor a file name");
        }
        rc = std::make_unique<FileRemoteConfig>(dataDir.empty() ? std::string()
                                                                : dataDir + "/" + source);
    }
    rc->setDefaults(std::move(defaults));
    return rc;
}

} // namespace platform
