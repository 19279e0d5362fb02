/*
 * Lays two JSON files over the built-in defaults, packaged file first and data folder second. Each
 * file gets its own Reader, which checks every key separately and writes straight into the
 * settings being built, so a refused value costs that key alone. The order of the two reads
 * matters, because the second file's numbers are held to what the first one left. The result is
 * kept in an engine system, and current() hands out that one copy.
 */
#include "game/services/services_settings.h"

#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "nlohmann/json.hpp"
#include "platform/files.h"
#include "platform/platform.h"

namespace game {

namespace {

// Holds a reference to the settings it fills, so it must not outlive them; readInto uses it as a
// temporary.
class Reader {
public:
    Reader(ServicesSettings& s, std::string file, bool limitsOnlyShrink)
        : s_(s), file_(std::move(file)), shrink_(limitsOnlyShrink) {}

    // A file that did not parse arrives here as null and gets the same single line as any other
    // non-object.
    void apply(const nlohmann::json& j) {
        if (!j.is_object()) return bad("$", "not one JSON object");
        for (auto& [key, v] : j.items()) {
            if (key == "comment") continue;
            if (key == "descriptorAddress") {
                // An empty address skips the web check and is accepted, so the data folder's file
                // can switch off a packaged address.
                if (!v.is_string()) {
                    bad("$." + key, "not a string");
                } else if (!v.get<std::string>().empty() &&
                           !platform::isWebAddress(v.get<std::string>())) {
                    bad("$." + key, "not an http(s) address");
                } else {
                    s_.descriptorAddress = v.get<std::string>();
                }
            } else if (key == "shareSubFolder") {
                // The type test has to come first: get<std::string>() throws on a value that is
                // not a string.
                if (!v.is_string() || !platform::isPlainName(v.get<std::string>()))
                    bad("$." + key, "not a plain folder name (no separator, not \".\" or \"..\")");
                else
                    s_.shareSubFolder = v.get<std::string>();
            } else if (key == "maxDescriptorBytes") {
                whole(key, v, 1, s_.maxDescriptorBytes, builtIn().maxDescriptorBytes);
            } else if (key == "maxPictureBytes") {
                whole(key, v, 1, s_.maxPictureBytes, builtIn().maxPictureBytes);
            } else if (key == "maxPictureSide") {
                whole(key, v, 1, s_.maxPictureSide, builtIn().maxPictureSide);
            } else if (key == "maxApps") {
                // Zero is a valid setting here and for maxRedirects, while the byte and side
                // limits start at 1.
                whole(key, v, 0, s_.maxApps, builtIn().maxApps);
            } else if (key == "maxRedirects") {
                whole(key, v, 0, s_.maxRedirects, builtIn().maxRedirects);
            } else if (key == "connectSeconds") {
                seconds(key, v, s_.connectSeconds, builtIn().connectSeconds);
            } else if (key == "totalSeconds") {
                seconds(key, v, s_.totalSeconds, builtIn().totalSeconds);
            } else {
                bad("$." + key, "unknown key");
            }
        }
    }

private:
    void bad(const std::string& path, const std::string& what) {
        engine::log::warn("content error: " + file_ + ": " + path + ": " + what +
                          "; the value before it stays");
    }
    // The packaged file may set a value up to the built-in one; the data folder's file up to
    // the value so far.
    static const ServicesSettings& builtIn() {
        static const ServicesSettings s;
        return s;
    }
    template <class T>
    void whole(const std::string& key, const nlohmann::json& v, long long min, T& out, T ceiling) {
        // `out` still holds the value so far, which is the ceiling for the data folder's file.
        // With 32 built in, a packaged maxApps of 20 passes; a data file's 25 is then refused
        // against 20, while 10 passes.
        const T max = shrink_ ? out : ceiling;
        if (!v.is_number_integer() || v.get<long long>() < min || v.get<long long>() > max)
            return bad("$." + key, "not a whole number from " + std::to_string(min) + " to " +
                                       std::to_string(max));
        // The cast cannot lose anything, since the value was compared as long long against a
        // maximum that fits T.
        out = static_cast<T>(v.get<long long>());
    }
    void seconds(const std::string& key, const nlohmann::json& v, double& out, double ceiling) {
        const double max = shrink_ ? out : ceiling;
        if (!v.is_number() || !(v.get<double>() > 0) || v.get<double>() > max)
            return bad("$." + key,
                       "not a number of seconds above 0 and at most " + std::to_string(max));
        out = v.get<double>();
    }
    ServicesSettings& s_;
    std::string file_;
    bool shrink_;
};

void readInto(ServicesSettings& s, const std::string& file, bool shrink) {
    std::ifstream in(file);
    if (!in) return;
    // The last argument turns parse exceptions off; broken text gives a discarded value, which is
    // swapped for null below.
    auto j = nlohmann::json::parse(in, nullptr, false);
    Reader(s, file, shrink).apply(j.is_discarded() ? nlohmann::json() : j);
}

// One copy per engine: a new engine is a new run that reads the files again.
class SettingsOfTheRun final : public engine::System {
public:
    explicit SettingsOfTheRun(engine::Engine&) {
        // Without a persistent folder the second name stays empty, and read() then uses the
        // packaged file alone.
        const std::string data = platform::persistentFolder();
        settings = ServicesSettings::read(platform::contentDir() + "/settings/services.json",
                                          data.empty() ? "" : data + "/services.json");
    }
    ServicesSettings settings;
};

} // namespace

ServicesSettings ServicesSettings::read(const std::string& packagedFile,
                                        const std::string& dataFile) {
    ServicesSettings s;
    readInto(s, packagedFile, false);
    if (!dataFile.empty()) readInto(s, dataFile, true);
    return s;
}

// The reference points into the engine's system, so it must not be kept beyond that engine.
const ServicesSettings& ServicesSettings::current() {
    return engine::engine().system<SettingsOfTheRun>().settings;
}

} // namespace game
