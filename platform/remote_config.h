// Remote configuration: string values by key ("AdsSettings"), fetched on request from the
// source named in content/settings/remote_config.json: a file in the data folder or an
// http(s) address (through platform/http.h, with a time-out and a size limit). The fetched
// document is one JSON object; a value that is an object is handed out as its JSON text.
// Listeners may be told on any thread: the file source tells them on its worker, as the
// service does; the web source at the main thread's job delivery.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/http.h"
#include "platform/sim_thread.h"

namespace platform {

struct FetchStatus {
    bool success = false;
    std::string error;
};

class RemoteConfig {
public:
    using Listener = std::function<void(const FetchStatus&)>;
    virtual ~RemoteConfig() = default;
    int subscribeFetchCompleted(Listener listener); // called on a worker thread
    void unsubscribe(int id);
    virtual void fetch() = 0;
    // Any thread. The last fetched value, else the packaged default, else `fallback`.
    std::string getString(const std::string& key, const std::string& fallback) const;
    void setDefaults(std::map<std::string, std::string> defaults);

protected:
    // A fetch ended: keeps the values of a successful one and tells the listeners.
    void complete(const FetchStatus& status, std::map<std::string, std::string> values = {});
    // Parses a fetched document; false (and `error`) when it is not one JSON object.
    static bool parseDocument(const std::string& text, std::map<std::string, std::string>& out,
                              std::string& error);

private:
    mutable std::mutex m_;
    std::map<int, Listener> listeners_;
    int nextId_ = 1;
    std::map<std::string, std::string> values_, defaults_;
};

// Reads a file of the data folder; completes on its own thread at the next frame.
class FileRemoteConfig final : public RemoteConfig {
public:
    explicit FileRemoteConfig(std::string path);
    void fetch() override;

private:
    std::string path_;
    SimThread thread_{"remote config"};
};

// GETs an http(s) address (platform/http.h); dropping the source cancels its request.
class UrlRemoteConfig final : public RemoteConfig {
public:
    UrlRemoteConfig(std::string url, double timeoutSeconds, long maxBytes);
    void fetch() override; // a fetch already running is not started again

private:
    std::string url_;
    double timeout_;
    long maxBytes_;
    Job<HttpResponse> request_;
};

// Test double: values set by the test, fetches completed when the test says.
class StaticRemoteConfig final : public RemoteConfig {
public:
    void fetch() override { ++fetches; }
    void finish(bool success, std::map<std::string, std::string> values = {}) {
        complete({success, success ? "" : "fetch failed"}, std::move(values));
    }
    int fetches = 0;
};

// Builds the source that content/settings/remote_config.json names (a fault there: one line
// naming the file and the JSON path, and the data-folder file "remote_config.json").
std::unique_ptr<RemoteConfig> makeRemoteConfig(const std::string& settingsFile,
                                               const std::string& dataDir);

} // namespace platform
