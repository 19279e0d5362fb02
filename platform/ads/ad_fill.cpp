/*
 * Works out how a simulated ad load behaves by laying partial settings over a complete set of
 * defaults. loadFile() resets the table and hands the parsed JSON to loadJson(), which checks it
 * through readPatch() into fresh tables and moves them in once everything has passed. set()
 * records the driver's changes in separate maps, so they do not overwrite what the file said.
 * lookup() merges the layers on each call, from the network's default up to the driver's word on a
 * unit.
 */
#include "platform/ads/ad_fill.h"

#include <cmath>
#include <fstream>

#include "engine/core/log.h"
#include "nlohmann/json.hpp"

namespace platform::ads {

namespace {
// The order must match the Network and Format enums, because the name functions index these tables
// by enum value and the parsers cast the index back. The parsers' loops carry the table sizes as
// the literals 2 and 5, so a new entry needs its bound raised too.
constexpr const char* kNetworks[] = {"primary", "mediation"};
constexpr const char* kFormats[] = {"Banner", "MREC", "Interstitial", "Rewarded", "AppOpen"};
} // namespace

const char* networkName(Network n) { return kNetworks[static_cast<int>(n)]; }
const char* formatName(Format f) { return kFormats[static_cast<int>(f)]; }

std::optional<Network> parseNetwork(const std::string& name) {
    for (int i = 0; i < 2; ++i)
        if (name == kNetworks[i]) return static_cast<Network>(i);
    return std::nullopt;
}

std::optional<Format> parseFormat(const std::string& name) {
    for (int i = 0; i < 5; ++i)
        if (name == kFormats[i]) return static_cast<Format>(i);
    return std::nullopt;
}

bool offers(Network n, Format f) {
    return n == Network::Primary || (f != Format::MREC && f != Format::AppOpen);
}

// Slots that were not given leave b untouched, which is what lets lookup() apply several patches
// one after another.
void FillTable::Patch::apply(Behaviour& b) const {
    if (fill) b.fill = *fill;
    if (delay) b.delay = *delay;
    if (value) b.value = *value;
    if (length) b.length = *length;
    if (closeAfter) b.closeAfter = *closeAfter;
    if (currency) b.currency = *currency;
    if (source) b.source = *source;
}

FillTable::FillTable() { reset(); }

void FillTable::reset() {
    for (auto& n : nets_)
        n = PerNetwork{};
    // The mediation network starts and loads more slowly than the struct defaults of 0.5 s.
    // loadJson() sets the same two values in its own tables, so a change here must be made there
    // as well, or a file that omits them would give other defaults than no file at all.
    nets_[1].start = 1.0;
    nets_[1].base.delay = 0.8;
}

bool FillTable::readPatch(const nlohmann::json& j, const std::string& path, Patch& out,
                          std::string* error) {
    auto fail = [&](const std::string& where, const std::string& what) {
        *error = where + ": " + what;
        return false;
    };
    if (!j.is_object()) return fail(path, "expected an object");
    for (auto& item : j.items()) {
        // Plain names: lambdas below capture them (structured bindings cannot be captured
        // on every toolchain we build with).
        const std::string& key = item.key();
        const nlohmann::json& v = item.value();
        std::string at = path + "." + key;
        auto seconds = [&](std::optional<double>& slot) {
            // The type is tested first because get<double>() throws on a value that is not a
            // number.
            if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0)
                return fail(at, "expected a number of 0 or more");
            slot = v.get<double>();
            return true;
        };
        auto text = [&](std::optional<std::string>& slot) {
            if (!v.is_string()) return fail(at, "expected a string");
            slot = v.get<std::string>();
            return true;
        };
        bool ok = true;
        if (key == "fill") {
            if (!v.is_boolean()) return fail(at, "expected true or false");
            out.fill = v.get<bool>();
        } else if (key == "delay") {
            ok = seconds(out.delay);
        } else if (key == "value") {
            ok = seconds(out.value);
        } else if (key == "length") {
            ok = seconds(out.length);
        } else if (key == "closeAfter") {
            ok = seconds(out.closeAfter);
        } else if (key == "currency") {
            ok = text(out.currency);
        } else if (key == "source") {
            ok = text(out.source);
        } else {
            return fail(at, "unknown key");
        }
        if (!ok) return false;
    }
    return true;
}

bool FillTable::loadJson(const nlohmann::json& j, std::string* error) {
    // Everything is read into next, so an error halfway through leaves nets_ as it was.
    PerNetwork next[2];
    next[1].start = 1.0;
    next[1].base.delay = 0.8;
    auto fail = [&](const std::string& where, const std::string& what) {
        *error = where + ": " + what;
        return false;
    };
    if (!j.is_object()) return fail("$", "expected an object");
    for (auto& [netName, nj] : j.items()) {
        std::string at = "$." + netName;
        auto net = parseNetwork(netName);
        if (!net) return fail(at, "unknown network (primary or mediation)");
        if (!nj.is_object()) return fail(at, "expected an object");
        PerNetwork& pn = next[static_cast<int>(*net)];
        for (auto& [key, v] : nj.items()) {
            std::string kat = at + "." + key;
            if (key == "start") {
                if (!v.is_number() || v.get<double>() < 0)
                    return fail(kat, "expected a number of 0 or more");
                pn.start = v.get<double>();
            } else if (key == "default") {
                // The default is merged into the full base at once, while format and unit entries
                // stay patches for lookup(). Keys it omits keep their built-in values, such as
                // mediation's delay of 0.8.
                Patch p;
                if (!readPatch(v, kat, p, error)) return false;
                p.apply(pn.base);
            } else if (key == "formats") {
                if (!v.is_object()) return fail(kat, "expected an object");
                for (auto& [fname, fj] : v.items()) {
                    auto f = parseFormat(fname);
                    // A format the network does not offer is refused like a misspelt one: MREC
                    // under mediation gives "$.mediation.formats.MREC: unknown format".
                    if (!f || !offers(*net, *f)) return fail(kat + "." + fname, "unknown format");
                    if (!readPatch(fj, kat + "." + fname, pn.formats[*f], error)) return false;
                }
            } else if (key == "units") {
                if (!v.is_object()) return fail(kat, "expected an object");
                for (auto& [unit, uj] : v.items())
                    if (!readPatch(uj, kat + "." + unit, pn.units[unit], error)) return false;
            } else {
                return fail(kat, "unknown key");
            }
        }
    }
    // The driver maps in next are empty, so a successful load also discards earlier set() changes.
    nets_[0] = std::move(next[0]);
    nets_[1] = std::move(next[1]);
    return true;
}

void FillTable::loadFile(const std::string& path) {
    // The reset comes first, so each early return below leaves the built-in defaults in force.
    reset();
    std::ifstream in(path);
    if (!in) {
        engine::log::warn(path + ": $: cannot be read; ad fill defaults used");
        return;
    }
    // The false argument turns exceptions off: bad JSON comes back as a discarded value, which is
    // tested next.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        engine::log::warn(path + ": $: not valid JSON; ad fill defaults used");
        return;
    }
    std::string error;
    if (!loadJson(j, &error)) engine::log::warn(path + ": " + error + "; ad fill defaults used");
}

Behaviour FillTable::lookup(Network n, Format f, const std::string& unit) const {
    const PerNetwork& pn = nets_[static_cast<int>(n)];
    // Later layers win, key by key, so a driver change to a whole format beats the file's entry
    // for a unit. If the file gives a unit fill false and delay 2, and the driver sets its format
    // to fill true, the result is fill true with the delay still 2.
    Behaviour b = pn.base;
    if (auto it = pn.formats.find(f); it != pn.formats.end()) it->second.apply(b);
    if (auto it = pn.units.find(unit); it != pn.units.end()) it->second.apply(b);
    if (auto it = pn.driverFormats.find(f); it != pn.driverFormats.end()) it->second.apply(b);
    if (auto it = pn.driverUnits.find({f, unit}); it != pn.driverUnits.end()) it->second.apply(b);
    return b;
}

double FillTable::startDelay(Network n) const { return nets_[static_cast<int>(n)].start; }

std::string FillTable::set(const std::string& network, const std::string& format,
                           const std::string& unit, std::optional<bool> fill,
                           std::optional<double> delay) {
    // The checks all come before the first change, so a refused call leaves the table as it was.
    auto n = parseNetwork(network);
    if (!n) return "unknown network \"" + network + "\" (primary or mediation)";
    auto f = parseFormat(format);
    if (!f)
        return "unknown format \"" + format +
               "\" (Banner, MREC, Interstitial, Rewarded or AppOpen)";
    if (!offers(*n, *f))
        return std::string("the ") + network + " network has no " + format + " ads";
    if (delay && (!std::isfinite(*delay) || *delay < 0))
        return "the delay must be 0 seconds or more";
    PerNetwork& pn = nets_[static_cast<int>(*n)];
    if (unit.empty()) // the latest word on a format wins over earlier words on its units
        std::erase_if(pn.driverUnits, [&](const auto& e) { return e.first.first == *f; });
    Patch& p = unit.empty() ? pn.driverFormats[*f] : pn.driverUnits[{*f, unit}];
    // Just what was given is written, so setting the delay alone keeps a fill set earlier for the
    // same key.
    if (fill) p.fill = fill;
    if (delay) p.delay = delay;
    return "";
}

} // namespace platform::ads
