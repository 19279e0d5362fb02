// What the simulated ad networks do with each load: fill or fail, after how long, what the
// impression pays, how long a full-screen video runs and when its close box appears. Read per
// network, format and unit identifier from content/settings/ad_fill.json and changed at run
// time by the driver's `ads` command. Main thread only.
//
//   {"primary": {"start": 0.5,
//                "default": {"fill": true, "delay": 0.5, "value": 0.0004, "currency": "USD",
//                            "length": 5, "closeAfter": 2},
//                "formats": {"Rewarded": {"value": 0.012, "length": 15}},
//                "units": {"some-unit-id": {"fill": false}}},
//    "mediation": {... same, plus "source": the name of the network said to serve ...}}
//
// A unit's entry wins over its format's, which wins over the network's default.
#pragma once
#include <map>
#include <optional>
#include <string>

#include "nlohmann/json_fwd.hpp"

namespace platform::ads {

enum class Network { Primary, Mediation };
enum class Format { Banner, MREC, Interstitial, Rewarded, AppOpen };

const char* networkName(Network n); // "primary", "mediation"
const char* formatName(Format f);   // "Banner", "MREC", "Interstitial", "Rewarded", "AppOpen"
std::optional<Network> parseNetwork(const std::string& name);
std::optional<Format> parseFormat(const std::string& name);
bool offers(Network n, Format f); // the mediation network has no MREC and no app-open ads

struct Behaviour {
    bool fill = true;
    double delay = 0.5;    // seconds of frame-clock time until the load completes
    double value = 0.0005; // paid per impression, in `currency`
    std::string currency = "USD";
    double length = 5;     // a full-screen ad's running time; closing earlier is early
    double closeAfter = 0; // seconds on screen before its close box appears (at most length)
    std::string source = "AppLovin";
};

class FillTable {
public:
    FillTable();
    // A file that is missing, not JSON or wrongly shaped: one line naming the file and the
    // JSON path, and the built-in defaults for everything.
    void loadFile(const std::string& path);
    // As loadFile; false (with the problem in `error`) when the JSON is wrongly shaped.
    bool loadJson(const nlohmann::json& j, std::string* error);

    Behaviour lookup(Network n, Format f, const std::string& unit) const;
    double startDelay(Network n) const;

    // The driver's `ads`: later loads of that format (and unit, when given) fill or fail and
    // take that long. Returns "" or one sentence saying what is wrong.
    std::string set(const std::string& network, const std::string& format, const std::string& unit,
                    std::optional<bool> fill, std::optional<double> delay);

    void reset(); // built-in defaults, no driver changes

private:
    struct Patch {
        std::optional<bool> fill;
        std::optional<double> delay, value, length, closeAfter;
        std::optional<std::string> currency, source;
        void apply(Behaviour& b) const;
    };
    struct PerNetwork {
        double start = 0.5;
        Behaviour base;
        std::map<Format, Patch> formats;
        std::map<std::string, Patch> units;
        std::map<Format, Patch> driverFormats;
        std::map<std::pair<Format, std::string>, Patch> driverUnits;
    };
    static bool readPatch(const nlohmann::json& j, const std::string& path, Patch& out,
                          std::string* error);
    PerNetwork nets_[2];
};

} // namespace platform::ads
