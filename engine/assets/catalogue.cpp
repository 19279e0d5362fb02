/*
 * Reads a JSON manifest of texture pages, sprites and sounds into tables and answers queries on
 * them by name. Loading empties the tables, then takes pages before sprites, because a sprite is
 * checked against its page and gets its texture coordinates from the page's size. A bad entry is
 * logged and passed over while the rest still loads. The usual entry point loads the default
 * manifest into one shared catalogue and installs a lookup through which other engine code can ask
 * whether a name exists. Entries can also be added by hand, without a manifest.
 */
#include "engine/assets/catalogue.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/draw/drawlist.h"

#ifndef SALON_ASSETS_DIR
// Used when the build defines no directory; being relative, it depends on the working directory.
#define SALON_ASSETS_DIR "assets"
#endif

namespace engine::assets {

namespace {

// Keeps the trailing slash so that a file name can be appended directly: "a/b/manifest.json" gives
// "a/b/", and a bare "manifest.json" gives an empty string.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Absolute paths pass through unchanged, and an empty name stays empty instead of turning into the
// folder itself.
std::string joined(const std::string& folder, const std::string& file) {
    if (file.empty() || file[0] == '/') return file;
    return folder + file;
}

// One sprite entry; false with a reason when a field is missing or out of range.
bool readSprite(const std::string& name, const nlohmann::json& j, float defaultPpu,
                const std::vector<PageInfo>& pages, SpriteInfo& out, std::string& why) {
    // Here and below the comma operator stores the reason and then returns false. On failure out
    // may be half filled, so the caller must drop it.
    if (!j.is_object()) return why = "not an object", false;
    auto rect = j.find("rect");
    if (rect == j.end() || !rect->is_array() || rect->size() != 4)
        return why = "\"rect\" must be [x, y, w, h]", false;
    // Checked up front because get on a value that is not a number throws.
    for (auto& v : *rect)
        if (!v.is_number()) return why = "\"rect\" must hold numbers", false;
    auto page = j.find("page");
    if (page == j.end() || !page->is_number_integer()) return why = "no \"page\" index", false;
    out.name = name;
    out.page = page->get<int>();
    if (out.page < 0 || static_cast<size_t>(out.page) >= pages.size())
        return why = "page " + std::to_string(out.page) + " is not in \"pages\"", false;
    float x = (*rect)[0].get<float>(), y = (*rect)[1].get<float>();
    // Sizes are cut to whole pixels while x and y keep their fractions: a width of 0.5 becomes 0
    // and is refused just below.
    out.width = (*rect)[2].get<int>();
    out.height = (*rect)[3].get<int>();
    if (out.width <= 0 || out.height <= 0) return why = "empty \"rect\"", false;
    const PageInfo& p = pages[static_cast<size_t>(out.page)];
    // The texture coordinates are divided by these sizes, so a page without a usable size cannot
    // carry sprites.
    if (p.width <= 0 || p.height <= 0)
        return why = "page " + std::to_string(out.page) + " has no size", false;
    float pw = static_cast<float>(p.width), ph = static_cast<float>(p.height);
    // Touching the far edge is allowed: x = 60 with width 40 fits a page 100 wide.
    if (x < 0 || y < 0 || x + static_cast<float>(out.width) > pw ||
        y + static_cast<float>(out.height) > ph)
        return why = "\"rect\" lies outside its page", false;
    // Near corner, then far corner, as fractions of the page. A 40 by 40 rect at (100, 200) on a
    // 1000 by 800 page gives 0.1, 0.25, 0.14, 0.3.
    out.uv[0] = x / pw;
    out.uv[1] = y / ph;
    out.uv[2] = (x + static_cast<float>(out.width)) / pw;
    out.uv[3] = (y + static_cast<float>(out.height)) / ph;
    // The centre unless the entry says otherwise. A given pivot is not held to 0..1, so it may lie
    // outside the picture.
    out.pivot = {0.5f, 0.5f};
    if (auto pivot = j.find("pivot"); pivot != j.end()) {
        if (!pivot->is_array() || pivot->size() != 2 || !(*pivot)[0].is_number() ||
            !(*pivot)[1].is_number())
            return why = "\"pivot\" must be [x, y]", false;
        out.pivot = {(*pivot)[0].get<float>(), (*pivot)[1].get<float>()};
    }
    // A bad "ppu" rejects the sprite, whereas a bad manifest-wide "pixelsPerUnit" quietly falls
    // back to 100.
    out.pixelsPerUnit = defaultPpu;
    if (auto ppu = j.find("ppu"); ppu != j.end()) {
        if (!ppu->is_number() || ppu->get<float>() <= 0)
            return why = "\"ppu\" must be a positive number", false;
        out.pixelsPerUnit = ppu->get<float>();
    }
    return true;
}

} // namespace

// Pointers handed out by sprite() and clip() dangle after this. The record of reported names goes
// too, so a picture still missing is logged again.
void Catalogue::clear() {
    manifestPath_.clear();
    pages_.clear();
    sprites_.clear();
    clips_.clear();
    reportedMissing_.clear();
}

// The old contents go before the file is opened, so a failed load leaves the catalogue empty. True
// means the manifest was a JSON object, even if entries in it were rejected.
bool Catalogue::load(const std::string& manifestPath) {
    clear();
    std::ifstream in(manifestPath);
    if (!in) {
        log::warn("Assets : cannot read the asset manifest " + manifestPath +
                  " (build the 'assets' target)");
        return false;
    }
    // The last argument turns exceptions off; broken JSON comes back as a discarded value, tested
    // next.
    nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        log::warn("Assets : the asset manifest " + manifestPath + " is not a JSON object");
        return false;
    }
    const std::string folder = folderOf(manifestPath);
    float ppu = 100;
    if (auto p = root.find("pixelsPerUnit"); p != root.end() && p->is_number() && *p > 0)
        ppu = p->get<float>();
    if (auto pages = root.find("pages"); pages != root.end() && pages->is_array()) {
        for (auto& page : *pages) {
            // A malformed page keeps its index (sprites count on it) and draws as missing.
            PageInfo info;
            auto file = page.is_object() ? page.find("file") : page.end();
            auto size = page.is_object() ? page.find("size") : page.end();
            // Both sizes must be written as integers: 1024.0 is a floating-point value in JSON and
            // fails the test.
            if (file != page.end() && file->is_string() && size != page.end() && size->is_array() &&
                size->size() == 2 && (*size)[0].is_number_integer() &&
                (*size)[1].is_number_integer()) {
                info.path = joined(folder, file->get<std::string>());
                info.width = (*size)[0].get<int>();
                info.height = (*size)[1].get<int>();
                // Optional; a value of the wrong type counts as absent.
                auto format = page.find("format"), pm = page.find("premultiplied"),
                     from = page.find("folder"), set = page.find("set");
                // Comparing JSON values of different types just yields false, so these two need no
                // type check; the get calls below would throw without theirs.
                info.rgb565 = format != page.end() && *format == "rgb565";
                info.premultiplied = pm != page.end() && *pm == true;
                if (from != page.end() && from->is_string()) info.folder = from->get<std::string>();
                if (set != page.end() && set->is_string()) info.set = set->get<std::string>();
            } else {
                log::warn("Assets : " + manifestPath + ": page " + std::to_string(pages_.size()) +
                          " needs \"file\" and \"size\"");
            }
            pages_.push_back(info);
        }
    }
    if (auto sprites = root.find("sprites"); sprites != root.end() && sprites->is_object()) {
        for (auto& [name, entry] : sprites->items()) {
            SpriteInfo info;
            std::string why;
            if (readSprite(name, entry, ppu, pages_, info, why))
                sprites_[name] = info;
            else
                log::warn("Assets : " + manifestPath + ": sprite \"" + name + "\": " + why);
        }
    }
    if (auto sounds = root.find("sounds"); sounds != root.end() && sounds->is_object()) {
        for (auto& [name, file] : sounds->items()) {
            // Only the path is recorded; whether the sound file exists is not checked here.
            if (file.is_string())
                clips_[name] = {name, joined(folder, file.get<std::string>())};
            else
                log::warn("Assets : " + manifestPath + ": sound \"" + name +
                          "\": the file must be a string");
        }
    }
    manifestPath_ = manifestPath;
    return true;
}

// Null for an unknown name. The result points into the table, so don't hold it past clear() or the
// removal of that sprite.
const SpriteInfo* Catalogue::sprite(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

// The distinct pages behind the given sprites, in ascending order; unknown names are skipped
// silently. Sorting comes first because unique only drops equal neighbours: 3, 1, 3 becomes 1, 3.
std::vector<int> Catalogue::pagesOf(const std::vector<std::string>& spriteNames) const {
    std::vector<int> out;
    for (const auto& name : spriteNames)
        if (const SpriteInfo* s = sprite(name)) out.push_back(s->page);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

const ClipInfo* Catalogue::clip(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

// Never fails: all missing names share one static placeholder, recognisable by its page,
// kMissingTexture.
const SpriteInfo& Catalogue::spriteOrPlaceholder(const std::string& name,
                                                 const std::string& usedBy) const {
    if (auto* s = sprite(name)) return *s;
    static const SpriteInfo placeholder = [] {
        SpriteInfo p;
        p.name = "(missing)";
        p.page = draw::kMissingTexture;
        p.width = p.height = 100;
        return p;
    }();
    // Indexing inserts false for a new name, so each is logged once until clear(), and only its
    // first user is named.
    if (!reportedMissing_[name]) {
        reportedMissing_[name] = true;
        log::warn("content error: missing picture \"" + name + "\"" +
                  (usedBy.empty() ? "" : " used by " + usedBy) + "; drawing a placeholder");
    }
    return placeholder;
}

// Replaces any entry of the same name and, unlike load, checks nothing. The key is copied before
// info is moved from.
void Catalogue::addSprite(SpriteInfo info) {
    auto name = info.name;
    sprites_[name] = std::move(info);
}

void Catalogue::removeSprite(const std::string& name) { sprites_.erase(name); }

void Catalogue::addClip(ClipInfo info) {
    auto name = info.name;
    clips_[name] = std::move(info);
}

// The lambda keeps this, so the catalogue must outlive the lookup. It reads the live tables, so
// sprites added later are found without installing again.
void Catalogue::install() const {
    setLookup([this](AssetKind kind, const std::string& name) {
        return kind == AssetKind::Sprite ? sprite(name) != nullptr : clip(name) != nullptr;
    });
}

Catalogue& catalogue() {
    static Catalogue c;
    return c;
}

std::string assetsDir() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("SALON_ASSETS"); env && *env) return env;
    return SALON_ASSETS_DIR;
}

std::string defaultManifestPath() { return assetsDir() + "/manifest.json"; }

bool useGameAssets() {
    if (!catalogue().load(defaultManifestPath())) {
        // The failed load has already emptied the catalogue, so a lookup installed earlier would
        // now deny every name; it is withdrawn instead.
        setLookup(nullptr);
        return false;
    }
    catalogue().install();
    return true;
}

} // namespace engine::assets
