/*
 * Holds the events in one process-wide list behind one mutex; readers get copies made under the
 * lock, so later writes cannot disturb them.
 */
#include "platform/events.h"

#include <mutex>

namespace platform::events {
namespace {
std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::vector<nlohmann::json>& list() {
    static std::vector<nlohmann::json> l;
    return l;
}
} // namespace

void emit(const std::string& kind, nlohmann::json fields) {
    if (!fields.is_object()) fields = nlohmann::json::object();
    nlohmann::json e = {{"kind", kind}};
    // Merged after `kind` is set, so a field of that name replaces the argument.
    for (auto& [k, v] : fields.items())
        e[k] = std::move(v);
    std::lock_guard g(lock());
    list().push_back(std::move(e));
}

std::vector<nlohmann::json> since(size_t from, size_t* next) {
    std::lock_guard g(lock());
    auto& l = list();
    std::vector<nlohmann::json> out;
    // With 5 events, from 3 copies two; from 9, a cursor kept across a clear(), copies none and
    // `next` still becomes 5.
    if (from < l.size()) out.assign(l.begin() + static_cast<long>(from), l.end());
    if (next) *next = l.size();
    return out;
}

size_t count() {
    std::lock_guard g(lock());
    return list().size();
}

void clear() {
    std::lock_guard g(lock());
    list().clear();
}

} // namespace platform::events
