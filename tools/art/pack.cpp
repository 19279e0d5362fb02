// Packs the rendered sprite PNGs into atlas pages and writes the asset manifest the game's
// catalogue reads (engine/assets/catalogue.h).
//
//   salon_pack --list sprites.txt --out DIR [--sounds DIR] [--max 2048] [--ppu 100]
//              [--expect-broken NAME]...
//
// sprites.txt: one sprite a line, "name<TAB>png<TAB>svg". The SVG's root element may carry
// data-pivot="x y" (fractions from the left and the bottom), data-ppu="N", data-scale="k"
// (rendered k times its size: its ppu is multiplied by k to match), data-format="rgba"
// (never a 16-bit page) and data-page="set" (a set of the folder's pictures with pages of
// their own, see below). A picture that does not decode is reported and left out (the game
// then draws its placeholder), quietly for a name given with --expect-broken (a test
// fixture broken on purpose); a picture larger than a page is scaled down to fit and its
// ppu scaled with it, so its world size stays.
//
// Pages follow the art folders: a folder's pictures (its top folder under content/art) go on
// pages of their own, so a screen holds only the pages of the folders it names. Pictures a
// screen shows one set at a time (one character of seven) name their set with data-page:
// each set of a folder gets pages of its own, which the game loads only when it draws them.
// Large opaque pictures of a folder (backgrounds) go on a 16-bit RGB565 page of their own
// when rounding them to 16 bits draws no new contour (banding) anywhere; the rest is
// premultiplied RGBA.
// Pages are written as DIR/atlas_N.png, the manifest as DIR/manifest.json; sound clips
// (*.ogg, *.wav) in the sounds folder are listed by file name.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <png.h>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace fs = std::filesystem;

namespace {

constexpr int kPad = 2; // per side: 1 pixel of extruded edge, 1 transparent

struct Sprite {
    std::string name, png, svg;
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    float pivot[2] = {0.5f, 0.5f};
    float ppu = 0;   // 0: the manifest's default
    float scale = 1; // the picture was rendered this many times its declared size
    bool allowRgb565 = true;
    bool rgb565 = false; // goes on its folder's 16-bit page
    std::string set;     // data-page: the set whose pages it goes on
    int page = -1, x = 0, y = 0;
};

int errors = 0;
void problem(const std::string& what) {
    std::fprintf(stderr, "art: %s\n", what.c_str());
    ++errors;
}

// Reads the data-* hints from the SVG's root element.
void readSvgHints(Sprite& s) {
    std::ifstream in(s.svg);
    if (!in) return;
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    size_t open = head.find("<svg");
    if (open == std::string::npos) return;
    std::string root = head.substr(open, head.find('>', open) - open);
    auto attr = [&](const char* name) -> std::string {
        std::string key = std::string(" ") + name + "=\"";
        size_t at = root.find(key);
        if (at == std::string::npos) return {};
        size_t start = at + key.size();
        return root.substr(start, root.find('"', start) - start);
    };
    if (std::string p = attr("data-pivot"); !p.empty()) {
        std::istringstream ps(p);
        float x, y;
        if (ps >> x >> y && x >= 0 && x <= 1 && y >= 0 && y <= 1) {
            s.pivot[0] = x;
            s.pivot[1] = y;
        } else {
            problem(s.svg + ": data-pivot must be two fractions \"x y\"; using the centre");
        }
    }
    if (std::string p = attr("data-ppu"); !p.empty()) {
        char* end = nullptr;
        float v = std::strtof(p.c_str(), &end);
        if (end && *end == '\0' && v > 0)
            s.ppu = v;
        else
            problem(s.svg + ": data-ppu must be a positive number; using the default");
    }
    if (std::string p = attr("data-format"); !p.empty()) {
        if (p == "rgba")
            s.allowRgb565 = false;
        else
            problem(s.svg + ": data-format can only be \"rgba\"; ignored");
    }
    if (std::string p = attr("data-page"); !p.empty()) {
        const bool plain = std::all_of(p.begin(), p.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
        });
        if (plain)
            s.set = p;
        else
            problem(s.svg + ": data-page must be a plain name (letters, digits, _ and -); "
                            "ignored");
    }
    if (std::string p = attr("data-scale"); !p.empty()) {
        char* end = nullptr;
        float k = std::strtof(p.c_str(), &end);
        if (end && *end == '\0' && k > 0)
            s.scale = k;
        else
            problem(s.svg + ": data-scale must be a positive number; ignored");
    }
}

// Copies a sprite into a page with its edge pixels repeated into the padding, so linear
// filtering at its border never samples a neighbour.
void blit(std::vector<unsigned char>& page, int pageW, const Sprite& s) {
    for (int y = -1; y <= s.h; ++y) {
        int sy = std::clamp(y, 0, s.h - 1);
        for (int x = -1; x <= s.w; ++x) {
            int sx = std::clamp(x, 0, s.w - 1);
            const unsigned char* src = &s.rgba[(static_cast<size_t>(sy) * s.w + sx) * 4];
            unsigned char* dst = &page[(static_cast<size_t>(s.y + y) * pageW + (s.x + x)) * 4];
            std::memcpy(dst, src, 4);
        }
    }
}

bool writeFileAtomically(const fs::path& path, const std::string& data) {
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        if (!out.write(data.data(), static_cast<std::streamsize>(data.size()))) return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return !ec;
}

// Pictures smaller than this stay on the folder's RGBA page: a page of their own would cost
// a draw call for little memory.
constexpr long long kMinRgb565Pixels = 256 * 256;

bool opaque(const Sprite& s) {
    for (size_t i = 3; i < s.rgba.size(); i += 4)
        if (s.rgba[i] != 255) return false;
    return true;
}

// The 8-bit value a channel comes back as after rounding to `bits` bits (bit replication,
// exactly what the game's upload truncates back to).
unsigned char roundTo(unsigned char c, int bits) {
    const int levels = (1 << bits) - 1;
    const int q = (c * levels + 127) / 255;
    return static_cast<unsigned char>((q << (8 - bits)) | (q >> (2 * bits - 8)));
}

// Rounding to RGB565 bands where the picture shades smoothly: where the picture changes by
// at most two levels over seven pixels, neighbours rounded a whole step apart make a contour
// that was not there. Flat colours stay flat, and drawn edges (a change of more than two
// levels across them) keep their place. Counts the pixels on such new contours.
long long newContours(const Sprite& s) {
    static const int bits[3] = {5, 6, 5};
    constexpr int kReach = 3;
    long long count = 0;
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, s.w - 1);
        y = std::clamp(y, 0, s.h - 1);
        return &s.rgba[(static_cast<size_t>(y) * s.w + x) * 4];
    };
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            bool contour = false;
            for (int n = 0; n < 2 && !contour; ++n) {
                const int dx = n == 0, dy = n == 1;
                if (x + dx >= s.w || y + dy >= s.h) continue;
                const unsigned char *a = at(x, y), *b = at(x + dx, y + dy);
                const unsigned char *far0 = at(x - (kReach - 1) * dx, y - (kReach - 1) * dy),
                                    *far1 = at(x + kReach * dx, y + kReach * dy);
                for (int c = 0; c < 3 && !contour; ++c) {
                    const int before = std::abs(a[c] - b[c]);
                    const int after = std::abs(roundTo(a[c], bits[c]) - roundTo(b[c], bits[c]));
                    contour = before <= 2 && after > before && std::abs(far1[c] - far0[c]) <= 2;
                }
            }
            count += contour;
        }
    return count;
}

// A large opaque picture whose 16-bit form shows no banding: new contours on fewer than
// one pixel in 500 (a soft gradient across a screen puts thousands of pixels on them).
bool fitsRgb565(const Sprite& s) {
    const long long pixels = static_cast<long long>(s.w) * s.h;
    if (!s.allowRgb565 || pixels < kMinRgb565Pixels || !opaque(s)) return false;
    return newContours(s) * 500 < pixels;
}

void premultiply(std::vector<unsigned char>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            rgba[i + c] = static_cast<unsigned char>((rgba[i + c] * rgba[i + 3] + 127) / 255);
}

// Writes the rows once libpng is set up; false when libpng gave up.
bool writeRows(png_structp png, png_infop info, int w, int h, int channels,
               const unsigned char* pixels) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, pixels + static_cast<size_t>(y) * w * channels);
    png_write_end(png, nullptr);
    return true;
}

// PNG at zlib's best compression (the web downloads these), 3 or 4 channels, written to a
// new file that replaces the old one.
bool writePng(const fs::path& path, int w, int h, int channels, const unsigned char* pixels) {
    fs::path tmp = path;
    tmp += ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok) {
        png_init_io(png, f);
        ok = writeRows(png, info, w, h, channels, pixels);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(tmp, path, ec);
    if (!ok || ec) fs::remove(tmp, ec);
    return ok && !ec;
}

} // namespace

int main(int argc, char** argv) {
    std::string listPath, outDir, soundsDir;
    int maxPage = 2048;
    float defaultPpu = 100;
    std::set<std::string> expectBroken; // names whose failure is expected (fixtures)
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--list")
            listPath = argv[i + 1];
        else if (a == "--out")
            outDir = argv[i + 1];
        else if (a == "--sounds")
            soundsDir = argv[i + 1];
        else if (a == "--max")
            maxPage = std::atoi(argv[i + 1]);
        else if (a == "--ppu")
            defaultPpu = std::strtof(argv[i + 1], nullptr);
        else if (a == "--expect-broken")
            expectBroken.insert(argv[i + 1]);
        else {
            std::fprintf(stderr, "art: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (listPath.empty() || outDir.empty() || maxPage < 16 || defaultPpu <= 0) {
        std::fprintf(stderr, "usage: salon_pack --list FILE --out DIR [--sounds DIR] "
                             "[--max PIXELS] [--ppu N] [--expect-broken NAME]...\n");
        return 2;
    }

    std::ifstream list(listPath);
    if (!list) {
        std::fprintf(stderr, "art: cannot read %s\n", listPath.c_str());
        return 1;
    }
    std::vector<Sprite> sprites;
    for (std::string line; std::getline(list, line);) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        Sprite s;
        std::getline(fields, s.name, '\t');
        std::getline(fields, s.png, '\t');
        std::getline(fields, s.svg, '\t');
        if (s.name.empty() || s.png.empty()) continue;
        int n = 0;
        unsigned char* px = stbi_load(s.png.c_str(), &s.w, &s.h, &n, 4);
        if (!px && expectBroken.count(s.name)) continue; // a fixture broken on purpose
        if (!px) {
            problem("sprite \"" + s.name + "\": " + s.png + " does not decode (" +
                    stbi_failure_reason() + "); left out of the atlas");
            continue;
        }
        s.rgba.assign(px, px + static_cast<size_t>(s.w) * s.h * 4);
        stbi_image_free(px);
        readSvgHints(s);
        if (s.scale != 1) s.ppu = (s.ppu > 0 ? s.ppu : defaultPpu) * s.scale;
        const int room = maxPage - 2 * kPad;
        if (s.w > room || s.h > room) {
            float k = std::min(static_cast<float>(room) / s.w, static_cast<float>(room) / s.h);
            int nw = std::max(1, static_cast<int>(s.w * k)),
                nh = std::max(1, static_cast<int>(s.h * k));
            std::vector<unsigned char> scaled(static_cast<size_t>(nw) * nh * 4);
            stbir_resize_uint8(s.rgba.data(), s.w, s.h, 0, scaled.data(), nw, nh, 0, 4);
            problem("sprite \"" + s.name + "\" (" + std::to_string(s.w) + "x" +
                    std::to_string(s.h) + ") is larger than a page; scaled to " +
                    std::to_string(nw) + "x" + std::to_string(nh));
            s.ppu = (s.ppu > 0 ? s.ppu : defaultPpu) * static_cast<float>(nw) / s.w;
            s.w = nw;
            s.h = nh;
            s.rgba.swap(scaled);
        }
        sprites.push_back(std::move(s));
    }
    for (Sprite& s : sprites)
        s.rgb565 = fitsRgb565(s);
    // By folder and set, then the 16-bit pictures apart from the RGBA ones, then by name.
    auto folderOf = [](const Sprite& s) {
        const size_t slash = s.name.find('/');
        return slash == std::string::npos ? std::string() : s.name.substr(0, slash);
    };
    std::sort(sprites.begin(), sprites.end(), [&](const Sprite& a, const Sprite& b) {
        return std::make_tuple(folderOf(a), a.set, a.rgb565, a.name) <
               std::make_tuple(folderOf(b), b.set, b.rgb565, b.name);
    });

    struct Page {
        int w = 0, h = 0;
        std::vector<size_t> members;
        std::string folder, set;
        bool rgb565 = false;
    };
    // Packs as many candidates as fit into one page; returns those that did not fit. The page
    // is as small as the pictures allow: of the square areas from their own area up to the
    // largest page that hold them all, the one whose packing covers the fewest pixels
    // (packing straight into the largest page lays them out in a long strip: pages up to
    // twice the pixels to decode and upload). What fills more than one page fills the
    // largest pages.
    auto packPage = [&](Page& page, const std::vector<size_t>& candidates) {
        std::vector<stbrp_rect> rects(candidates.size());
        long long area = 0;
        int side = 1;
        for (size_t i = 0; i < candidates.size(); ++i) {
            rects[i].id = static_cast<int>(candidates[i]);
            rects[i].w = sprites[candidates[i]].w + 2 * kPad;
            rects[i].h = sprites[candidates[i]].h + 2 * kPad;
            area += static_cast<long long>(rects[i].w) * rects[i].h;
            side = std::max({side, static_cast<int>(rects[i].w), static_cast<int>(rects[i].h)});
        }
        std::vector<stbrp_node> nodes(static_cast<size_t>(maxPage));
        // True when every candidate fits a target x target square; `covered` the pixels of
        // the packing's bounds.
        auto pack = [&](int target, long long& covered) {
            stbrp_context ctx;
            stbrp_init_target(&ctx, target, target, nodes.data(), static_cast<int>(nodes.size()));
            stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()));
            int w = 0, h = 0;
            bool all = true;
            for (const stbrp_rect& r : rects) {
                all = all && r.was_packed;
                if (r.was_packed) {
                    w = std::max(w, r.x + r.w);
                    h = std::max(h, r.y + r.h);
                }
            }
            covered = static_cast<long long>(w) * h;
            return all;
        };
        const int first = std::min(
            maxPage,
            std::max(side, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area))))));
        int best = maxPage;
        long long bestCovered = -1, covered = 0;
        for (int target = first;; target = std::min(maxPage, target + 32)) {
            if (pack(target, covered) && (bestCovered < 0 || covered < bestCovered)) {
                best = target;
                bestCovered = covered;
            }
            if (target == maxPage) break;
        }
        pack(best, covered);
        std::vector<size_t> rest;
        for (const stbrp_rect& r : rects) {
            const auto id = static_cast<size_t>(r.id);
            if (!r.was_packed) {
                rest.push_back(id);
                continue;
            }
            Sprite& sp = sprites[id];
            sp.x = r.x + kPad;
            sp.y = r.y + kPad;
            page.members.push_back(id);
            page.w = std::max(page.w, r.x + r.w);
            page.h = std::max(page.h, r.y + r.h);
        }
        std::sort(rest.begin(), rest.end());
        return rest;
    };
    // Each run of one folder, set and format fills pages of its own; a page is as large as
    // what it holds.
    std::vector<Page> pages;
    for (size_t g = 0; g < sprites.size();) {
        size_t end = g;
        while (end < sprites.size() && folderOf(sprites[end]) == folderOf(sprites[g]) &&
               sprites[end].set == sprites[g].set && sprites[end].rgb565 == sprites[g].rgb565)
            ++end;
        std::vector<size_t> pending;
        for (size_t i = g; i < end; ++i)
            pending.push_back(i);
        while (!pending.empty()) {
            Page page;
            page.folder = folderOf(sprites[g]);
            page.set = sprites[g].set;
            page.rgb565 = sprites[g].rgb565;
            std::vector<size_t> rest = packPage(page, pending);
            if (page.members.empty()) {
                std::fprintf(stderr, "art: cannot place %zu sprites on a %d page\n", pending.size(),
                             maxPage);
                return 1;
            }
            pages.push_back(std::move(page));
            pending = std::move(rest);
        }
        g = end;
    }
    for (size_t pi = 0; pi < pages.size(); ++pi)
        for (size_t m : pages[pi].members)
            sprites[m].page = static_cast<int>(pi);

    fs::create_directories(outDir);
    nlohmann::json manifest;
    manifest["pixelsPerUnit"] = defaultPpu;
    manifest["pages"] = nlohmann::json::array();
    for (size_t pi = 0; pi < pages.size(); ++pi) {
        const Page& p = pages[pi];
        std::vector<unsigned char> pixels(static_cast<size_t>(p.w) * p.h * 4, 0);
        for (size_t m : p.members) {
            Sprite& s = sprites[m];
            if (!p.rgb565) premultiply(s.rgba);
            blit(pixels, p.w, s);
        }
        const std::string file = "atlas_" + std::to_string(pi) + ".png";
        int channels = 4;
        if (p.rgb565) {
            // Stored as 8-bit RGB already rounded to 5-6-5, so the PNG is the page exactly.
            static const int bits[3] = {5, 6, 5};
            size_t o = 0;
            for (size_t i = 0; i < pixels.size(); i += 4)
                for (int c = 0; c < 3; ++c)
                    pixels[o++] = roundTo(pixels[i + c], bits[c]);
            channels = 3;
        }
        if (!writePng(fs::path(outDir) / file, p.w, p.h, channels, pixels.data())) {
            std::fprintf(stderr, "art: cannot write %s/%s\n", outDir.c_str(), file.c_str());
            return 1;
        }
        nlohmann::json entry = {{"file", file},
                                {"size", {p.w, p.h}},
                                {"format", p.rgb565 ? "rgb565" : "rgba8"},
                                {"premultiplied", true},
                                {"folder", p.folder}};
        if (!p.set.empty()) entry["set"] = p.set;
        manifest["pages"].push_back(entry);
    }
    // Pages left from an earlier, larger build would only confuse.
    for (size_t pi = pages.size();; ++pi) {
        fs::path stale = fs::path(outDir) / ("atlas_" + std::to_string(pi) + ".png");
        if (!fs::exists(stale)) break;
        fs::remove(stale);
    }
    nlohmann::json spriteTable = nlohmann::json::object();
    for (const Sprite& s : sprites) {
        nlohmann::json e = {
            {"page", s.page}, {"rect", {s.x, s.y, s.w, s.h}}, {"pivot", {s.pivot[0], s.pivot[1]}}};
        if (s.ppu > 0) e["ppu"] = s.ppu;
        spriteTable[s.name] = e;
    }
    manifest["sprites"] = spriteTable;

    nlohmann::json sounds = nlohmann::json::object();
    if (!soundsDir.empty() && fs::is_directory(soundsDir)) {
        std::vector<fs::path> clips;
        for (auto& entry : fs::directory_iterator(soundsDir)) {
            auto ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".ogg" || ext == ".wav"))
                clips.push_back(entry.path());
        }
        std::sort(clips.begin(), clips.end());
        for (auto& c : clips) {
            std::string name = c.stem().string();
            if (sounds.contains(name)) {
                problem("sound \"" + name + "\" exists twice; keeping " +
                        sounds[name].get<std::string>());
                continue;
            }
            sounds[name] = fs::relative(c, outDir).generic_string();
        }
    }
    manifest["sounds"] = sounds;

    if (!writeFileAtomically(fs::path(outDir) / "manifest.json", manifest.dump(1) + "\n")) {
        std::fprintf(stderr, "art: cannot write %s/manifest.json\n", outDir.c_str());
        return 1;
    }
    const auto sixteen =
        std::count_if(pages.begin(), pages.end(), [](auto& p) { return p.rgb565; });
    std::printf("art: %zu sprites on %zu pages (%zu of them 16-bit), %zu sounds%s\n",
                sprites.size(), pages.size(), static_cast<size_t>(sixteen), sounds.size(),
                errors ? " (see the problems above)" : "");
    return 0;
}
