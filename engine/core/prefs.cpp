#include "engine/core/prefs.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "nlohmann/json.hpp"

namespace engine {

// File format: {"version": 1, "values": {"key": {"i": 5} | {"f": 0.5} | {"s": "text"}}}
namespace {
constexpr int kVersion = 1;

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// mkdir -p: the data folder may be nested and new on a fresh install.
void makeDirs(const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == '/') ::mkdir(dir.substr(0, i).c_str(), 0755);
}

void syncDir(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

Prefs::Prefs(std::string dir) : dir_(std::move(dir)) {
    if (!dir_.empty()) {
        makeDirs(dir_);
        file_ = dir_ + "/" + kFileName;
        load();
    }
}

void Prefs::load() {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return; // fresh install
    std::stringstream buf;
    buf << in.rdbuf();
    std::string problem;
    std::map<std::string, Stored> loaded;
    try {
        auto j = nlohmann::json::parse(buf.str());
        if (!j.is_object() || j.value("version", 0) != kVersion || !j.contains("values") ||
            !j["values"].is_object())
            problem = "not a store of version " + std::to_string(kVersion);
        else
            for (auto& [k, v] : j["values"].items()) {
                if (v.contains("i") && v["i"].is_number_integer() &&
                    v["i"].get<long long>() >= INT32_MIN && v["i"].get<long long>() <= INT32_MAX &&
                    !(v["i"].is_number_unsigned() && v["i"].get<unsigned long long>() > INT32_MAX))
                    loaded[k] = v["i"].get<int>();
                else if (v.contains("f") && v["f"].is_number() &&
                         std::isfinite(v["f"].get<float>()))
                    loaded[k] = v["f"].get<float>();
                else if (v.contains("s") && v["s"].is_string())
                    loaded[k] = v["s"].get<std::string>();
                else {
                    problem = "value of \"" + k + "\" has no type";
                    break;
                }
            }
    } catch (const std::exception& e) {
        problem = e.what();
    }
    if (problem.empty()) {
        values_ = std::move(loaded);
        return;
    }
    // Keep the unreadable file for inspection and start from defaults.
    std::string aside = file_ + ".corrupt";
    for (int n = 1; ::access(aside.c_str(), F_OK) == 0; ++n)
        aside = file_ + ".corrupt" + std::to_string(n);
    std::rename(file_.c_str(), aside.c_str());
    log::warn("Prefs: unreadable store " + file_ + " (" + problem + "), kept as " + aside +
              "; starting from defaults");
}

int Prefs::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return fallback;
}
float Prefs::getFloat(const std::string& key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return fallback;
}
std::string Prefs::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}

void Prefs::setInt(const std::string& key, int v) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == Stored(v)) return;
    values_[key] = v;
    dirty_ = true;
}
void Prefs::setFloat(const std::string& key, float v) {
    if (!std::isfinite(v)) {
        // The file could not hold it, and would be set aside on the next start.
        log::warn("Prefs: ignoring " + std::to_string(v) + " for \"" + key + "\"");
        return;
    }
    auto it = values_.find(key);
    if (it != values_.end() && it->second == Stored(v)) return;
    values_[key] = v;
    dirty_ = true;
}
void Prefs::setString(const std::string& key, const std::string& v) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == Stored(v)) return;
    values_[key] = v;
    dirty_ = true;
}
bool Prefs::hasKey(const std::string& key) const { return values_.count(key) != 0; }
void Prefs::deleteKey(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}
void Prefs::deleteAll() {
    if (!values_.empty()) dirty_ = true;
    values_.clear();
}

// Runs on the writer's thread (or inline without threads): the copy handed at the end of a
// frame becomes the file's text there, never in the frame.
bool Prefs::write(const std::map<std::string, Stored>& copy) {
    nlohmann::json values = nlohmann::json::object();
    for (auto& [k, v] : copy) {
        if (auto* i = std::get_if<int>(&v))
            values[k] = {{"i", *i}};
        else if (auto* f = std::get_if<float>(&v))
            values[k] = {{"f", *f}};
        else
            values[k] = {{"s", std::get<std::string>(v)}};
    }
    // Text that is not UTF-8 is stored with replacement characters rather than not at all.
    const std::string text = nlohmann::json{{"version", kVersion}, {"values", values}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::string tmp = file_ + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = fd >= 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    if (fd >= 0) ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(tmp.c_str(), file_.c_str()) == 0;
    if (!ok) {
        // Once per run of failures: every later frame's end retries.
        if (!writeFailing_)
            log::warn("Prefs: could not write " + file_ + ": " + std::strerror(errno));
        writeFailing_ = true;
        ::unlink(tmp.c_str());
        return false;
    }
    syncDir(dir_);
    writeFailing_ = false;
    return true;
}

void Prefs::save() {
    if (!file_.empty()) writer_.hand([this, copy = values_] { return write(copy); });
    dirty_ = false;
    saved_ = true;
}

void Prefs::settle() {
    if (deterministic_ && !file_.empty()) writer_.wait();
}

bool Prefs::flush() {
    // Values already handed over (a pause with nothing new) need no second write, only the
    // one in flight.
    if (dirty() || !saved_) save();
    return file_.empty() || writer_.wait();
}

} // namespace engine
