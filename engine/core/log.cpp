/*
 * Collects every message in one process-wide list and echoes it to standard error while echo is
 * on. Writers, `count`, `since` and `clear` share one mutex, so a range copied by `since` and its
 * `next` position belong to the same moment.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace engine::log {
namespace {
struct State {
    std::mutex m;
    std::vector<std::string> lines;
    bool echo = true;
};
State& state() {
    static State s;
    return s;
}
void write(const std::string& line) {
    auto& s = state();
    std::lock_guard g(s.m);
    s.lines.push_back(line);
    if (s.echo) std::fprintf(stderr, "%s\n", line.c_str());
}
} // namespace

void info(const std::string& line) { write(line); }
void warn(const std::string& line) { write(line); }
const std::vector<std::string>& lines() { return state().lines; }
size_t count() {
    std::lock_guard g(state().m);
    return state().lines.size();
}
std::vector<std::string> since(size_t from, size_t* next) {
    std::lock_guard g(state().m);
    const auto& l = state().lines;
    std::vector<std::string> out;
    // At or past the end the copy stays empty: from 5 with 3 lines stored gives nothing and sets
    // `next` to 3.
    if (from < l.size()) out.assign(l.begin() + static_cast<long>(from), l.end());
    if (next) *next = l.size();
    return out;
}
void setEcho(bool on) { state().echo = on; }
void clear() {
    std::lock_guard g(state().m);
    state().lines.clear();
}

} // namespace engine::log
