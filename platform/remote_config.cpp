/*
 * Keeps string settings by key and refreshes them from a file or a web address. makeRemoteConfig
 * reads the settings file, picks the source and installs the packaged defaults; each later fetch
 * reads a document, parses it and ends in complete, which swaps in the new values and tells the
 * listeners. The file source does this on its own thread and the web source in its job's callback,
 * so one mutex guards the values, defaults and listeners they share with getString.
 */
#include "platform/remote_config.h"

#include <algorithm>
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
    // A fetched value wins even when it is an empty string; only an absent key falls through to
    // the defaults.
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
        // A success replaces the whole map, so a key missing from the new document falls back to
        // its default. A failure leaves the earlier values in place.
        if (status.success) values_ = std::move(values);
        // The listeners are copied and called after the lock is released, because one that calls
        // getString or unsubscribe would otherwise deadlock on this mutex. A listener removed
        // during the round may therefore still be called once.
        listeners = listeners_;
    }
    for (auto& [id, l] : listeners)
        if (l) l(status);
}

bool RemoteConfig::parseDocument(const std::string& text, std::map<std::string, std::string>& out,
                                 std::string& error) {
    // With exceptions off, malformed text comes back as a discarded value instead of throwing.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "the fetched document is not one JSON object";
        return false;
    }
    // Strings are stored without their quotes and anything else as JSON text:
    // {"a":"x","b":{"c":1}} gives a = x and b = {"c":1}.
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

UrlRemoteConfig::UrlRemoteConfig(std::string url, double timeoutSeconds, long maxBytes)
    : url_(std::move(url)), timeout_(timeoutSeconds), maxBytes_(maxBytes) {}

void UrlRemoteConfig::fetch() {
    if (request_.valid()) return;
    HttpRequest req;
    req.url = url_;
    req.maxBytes = maxBytes_;
    req.totalSeconds = timeout_;
    // Connecting may not take longer than the whole request is allowed.
    req.connectSeconds = std::min(timeout_, req.connectSeconds);
    request_ = httpGet(req);
    // The job belongs to this source: cancelled with it, so `this` is alive when this runs.
    request_.then([this](HttpResponse& r) {
        FetchStatus status;
        std::map<std::string, std::string> values;
        if (!r.ok())
            status.error = r.error;
        else
            status.success = parseDocument(r.body, values, status.error);
        // Cleared before the listeners run, so that one of them can call fetch again; a request
        // still valid would make that call return at once. Status and values have been filled from
        // r by now.
        request_ = {};
        complete(status, std::move(values));
    });
}

// ---- choosing the source --------------------------------------------------------------

std::unique_ptr<RemoteConfig> makeRemoteConfig(const std::string& settingsFile,
                                               const std::string& dataDir) {
    std::string source = "remote_config.json";
    double timeout = 10;
    long maxBytes = 64 * 1024;
    std::map<std::string, std::string> defaults;
    // Drops the source and defaults gathered so far, but keeps a time-out or size limit already
    // read.
    auto bad = [&](const std::string& path, const std::string& what) {
        engine::log::warn(settingsFile + ": " + path + ": " + what +
                          "; remote configuration read from the data folder");
        source = "remote_config.json";
        defaults.clear();
    };
    std::ifstream in(settingsFile);
    // A settings file that cannot be opened is no fault: the initial values above apply, without a
    // warning.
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
                    // Stops at the first bad key, so that later keys cannot undo the fallback just
                    // set.
                    break;
                }
            }
        }
    }
    std::unique_ptr<RemoteConfig> rc;
    if (platform::isWebAddress(source)) {
        rc = std::make_unique<UrlRemoteConfig>(source, timeout, maxBytes);
    } else {
        // A plain file name inside the data folder, nothing else.
        if (source.find('/') != std::string::npos || source.find('\\') != std::string::npos ||
            source == "." || source == "..") {
            // A source such as "../other.json" ends up here; bad puts the standard file name back,
            // so the path built next stays inside the data folder.
            bad("$.source", "neither an http(s) address nor a file name");
        }
        // Without a data folder the path is empty, the file cannot be opened and each fetch
        // reports failure, leaving the defaults to answer.
        rc = std::make_unique<FileRemoteConfig>(dataDir.empty() ? std::string()
                                                                : dataDir + "/" + source);
    }
    rc->setDefaults(std::move(defaults));
    return rc;
}

} // namespace platform
