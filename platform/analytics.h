// The two analytics services: a game-analytics service (design events, error events, ad
// impression data) and an app-analytics service (named events with parameters). Each event
// is appended as one JSON line to analytics.jsonl in the data folder and sent out as an
// `analytics` event. Thread-safe.
#pragma once
#include <mutex>
#include <string>

#include "nlohmann/json.hpp"

namespace platform {

class AnalyticsLog {
public:
    void setFile(std::string path); // empty: events only
    void record(const std::string& service, const std::string& name, nlohmann::json params);

private:
    std::mutex m_;
    std::string path_;
};

class GameAnalytics {
public:
    enum class Severity { Undefined, Debug, Info, Warning, Error, Critical };
    explicit GameAnalytics(AnalyticsLog& log) : log_(log) {}
    void start();
    bool started() const;
    void designEvent(const std::string& eventId);
    void errorEvent(Severity severity, const std::string& message);
    // Per-impression revenue data of an ad network the service was subscribed to.
    void adImpression(const std::string& network, nlohmann::json data);

private:
    AnalyticsLog& log_;
    mutable std::mutex m_;
    bool started_ = false;
};

class AppAnalytics {
public:
    explicit AppAnalytics(AnalyticsLog& log) : log_(log) {}
    void start();
    bool started() const;
    void logEvent(const std::string& name, nlohmann::json params = nlohmann::json::object());

private:
    AnalyticsLog& log_;
    mutable std::mutex m_;
    bool started_ = false;
};

const char* severityName(GameAnalytics::Severity s);

} // namespace platform
