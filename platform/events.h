// Everything that leaves the game through the platform (ads, toasts, links, analytics,
// share, vibration, sound and particle plays, scene loads), in order, as one list the
// automation driver and tests read with a cursor. Thread-safe: ad SDK threads write too.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "nlohmann/json.hpp"

namespace platform {

namespace events {
// Appends {"kind": kind, ...fields}.
void emit(const std::string& kind, nlohmann::json fields = nlohmann::json::object());
// Events from position `since` on; `next` receives the position after the last one.
std::vector<nlohmann::json> since(size_t since, size_t* next = nullptr);
size_t count();
void clear(); // tests only
} // namespace events

} // namespace platform
