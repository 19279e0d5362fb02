// The game's log: one line per message, kept in memory for tests and the driver, and
// written to standard error. Components prefix their lines ("Dispatcher : ...").
#pragma once
#include <string>
#include <vector>

namespace engine {

namespace log {
void info(const std::string& line);
void warn(const std::string& line);
const std::vector<std::string>& lines();
size_t count();
// A copy of the lines from position `from` on, taken under the lock (other threads log too);
// `next` receives the position after the last one.
std::vector<std::string> since(size_t from, size_t* next = nullptr);
void setEcho(bool toStderr); // on by default
void clear();                // tests only
} // namespace log

} // namespace engine
