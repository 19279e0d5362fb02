/*
 * Turns service calls into JSON lines and events. Both services funnel into one record call, which
 * appends to the file under a lock and then emits the same object as an event. The services keep
 * their own start flag behind a separate mutex.
 */
#include "platform/analytics.h"

#include <fstream>

#include "engine/core/log.h"
#include "platform/events.h"

namespace platform {

void AnalyticsLog::setFile(std::string path) {
    std::lock_guard g(m_);
    path_ = std::move(path);
}

void AnalyticsLog::record(const std::string& service, const std::string& name,
                          nlohmann::json params) {
    // A null, array or scalar becomes {}, so readers find an object under "params".
    if (!params.is_object()) params = nlohmann::json::object();
    nlohmann::json line = {{"service", service}, {"name", name}, {"params", params}};
    {
        // Held across the append so lines from two threads cannot mix, and released before the
        // emit, which therefore runs without the lock.
        std::lock_guard g(m_);
        if (!path_.empty()) {
            std::ofstream out(path_, std::ios::app);
            if (out)
                out << line.dump() << '\n';
            else
                engine::log::warn("Analytics: cannot append to " + path_);
        }
    }
    events::emit("analytics", std::move(line));
}

const char* severityName(GameAnalytics::Severity s) {
    // Indexed by enum value, so the order must match Severity: Warning is 3 and gives "Warning".
    static const char* names[] = {"Undefined", "Debug", "Info", "Warning", "Error", "Critical"};
    return names[static_cast<int>(s)];
}

void GameAnalytics::start() {
    std::lock_guard g(m_);
    started_ = true;
}
bool GameAnalytics::started() const {
    std::lock_guard g(m_);
    return started_;
}
void GameAnalytics::designEvent(const std::string& eventId) {
    log_.record("game", eventId, nlohmann::json::object());
}
void GameAnalytics::errorEvent(Severity severity, const std::string& message) {
    log_.record("game", "error", {{"severity", severityName(severity)}, {"message", message}});
}
void GameAnalytics::adImpression(const std::string& network, nlohmann::json data) {
    log_.record("game", "ad_impression:" + network, std::move(data));
}

void AppAnalytics::start() {
    std::lock_guard g(m_);
    started_ = true;
}
bool AppAnalytics::started() const {
    std::lock_guard g(m_);
    return started_;
}
void AppAnalytics::logEvent(const std::string& name, nlohmann::json params) {
    log_.record("app", name, std::move(params));
}

} // namespace platform
