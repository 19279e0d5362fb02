// Packs the rendered sprite PNGs into atlas pages and writes the asset manifest the game's
// catalogue reads (engine/assets/catalogue.h).
//
//   salon_pack --list sprites.txt --out DIR [--sounds DIR] [--max 2048] [--ppu 100]
//
// sprites.txt: one sprite a line, "name<TAB>png<TAB>svg". The SVG's root element may carry
// data-pivot="x y" (fractions from the left and the bottom), data-ppu="N", and
// data-scale="k" (rendered k times its size: its ppu is multiplied by k to match). A picture that
// does not decode is reported and left out (the game then draws its placeholder); a picture
// larger than a page is scaled down to fit and its ppu scaled with it, so its world size
// stays. Pages are written as DIR/atlas_N.png, the manifest as DIR/manifest.json; sound
// clips (*.ogg, *.wav) in the sounds folder are listed by file name.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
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
    int page = -1, x = 0, y = 0;
};

int errors = 0;
void problem(const std::string& what) {
    std::fprintf(stderr, "art: %s\n", what.c_str());
    ++errors;
}

// Reads data-pivot and data-ppu from the SVG's root element.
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

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

} // namespace

int main(int argc, char** argv) {
    std::string listPath, outDir, soundsDir;
    int maxPage = 2048;
    float defaultPpu = 100;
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
        else {
            std::fprintf(stderr, "art: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (listPath.empty() || outDir.empty() || maxPage < 16 || defaultPpu <= 0) {
        std::fprintf(stderr, "usage: salon_pack --list FILE --out DIR [--sounds DIR] "
                             "[--max PIXELS] [--ppu N]\n");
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
    std::sort(sprites.begin(), sprites.end(),
              [](const Sprite& a, const Sprite& b) { return a.name < b.name; });

    // A screen's pictures should share as few pages as possible (fewer draw calls, fewer
    // pages to hold in memory), so sprites go in groups by top folder: a group joins the
    // open page if all of it fits there (the page is packed again as a whole, which packs
    // tighter than adding to it); otherwise it fills the open page while that is less than
    // three quarters full and opens a new page for the rest.
    struct Page {
        int w = 0, h = 0;
        std::vector<size_t> members;
        long long area = 0;
    };
    auto groupOf = [&](size_t i) {
        const std::string& n = sprites[i].name;
        return n.substr(0, n.find('/'));
    };
    // Packs the candidates into one page; returns those that did not fit.
    auto packPage = [&](Page& page, std::vector<size_t> candidates) {
        std::vector<stbrp_node> nodes(static_cast<size_t>(maxPage));
        stbrp_context ctx;
        stbrp_init_target(&ctx, maxPage, maxPage, nodes.data(), static_cast<int>(nodes.size()));
        std::vector<stbrp_rect> rects(candidates.size());
        for (size_t i = 0; i < candidates.size(); ++i) {
            rects[i].id = static_cast<int>(candidates[i]);
            rects[i].w = sprites[candidates[i]].w + 2 * kPad;
            rects[i].h = sprites[candidates[i]].h + 2 * kPad;
        }
        stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()));
        std::vector<size_t> rest;
        page = Page();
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
            page.area += static_cast<long long>(r.w) * r.h;
            page.w = std::max(page.w, r.x + r.w);
            page.h = std::max(page.h, r.y + r.h);
        }
        std::sort(rest.begin(), rest.end());
        return rest;
    };
    std::vector<Page> pages;
    const long long pageArea = static_cast<long long>(maxPage) * maxPage;
    for (size_t g = 0; g < sprites.size();) {
        size_t end = g;
        while (end < sprites.size() && groupOf(end) == groupOf(g))
            ++end;
        std::vector<size_t> pending;
        for (size_t i = g; i < end; ++i)
            pending.push_back(i);
        g = end;
        while (!pending.empty()) {
            if (pages.empty()) pages.emplace_back();
            Page& open = pages.back();
            std::vector<size_t> both = open.members;
            both.insert(both.end(), pending.begin(), pending.end());
            Page trial;
            std::vector<size_t> rest = packPage(trial, both);
            const bool allFit = rest.empty();
            const bool roomy = open.area * 4 < pageArea * 3;
            // The open page's own sprites must stay on it when the group only partly fits.
            bool keptOwn = std::all_of(open.members.begin(), open.members.end(), [&](size_t m) {
                return std::find(rest.begin(), rest.end(), m) == rest.end();
            });
            if (allFit || (roomy && keptOwn && rest.size() < both.size())) {
                open = trial;
                pending = rest;
                if (!pending.empty()) pages.emplace_back();
            } else if (open.members.empty()) {
                std::fprintf(stderr, "art: cannot place %zu sprites on a %d page\n", pending.size(),
                             maxPage);
                return 1;
            } else {
                packPage(open, open.members); // restore the open page's own placement
                pages.emplace_back();
            }
        }
    }
    if (!pages.empty() && pages.back().members.empty()) pages.pop_back();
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
        for (const Sprite& s : sprites)
            if (s.page == static_cast<int>(pi)) blit(pixels, p.w, s);
        std::string png;
        const std::string file = "atlas_" + std::to_string(pi) + ".png";
        if (!stbi_write_png_to_func(appendBytes, &png, p.w, p.h, 4, pixels.data(), p.w * 4) ||
            !writeFileAtomically(fs::path(outDir) / file, png)) {
            std::fprintf(stderr, "art: cannot write %s/%s\n", outDir.c_str(), file.c_str());
            return 1;
        }
        manifest["pages"].push_back({{"file", file}, {"size", {p.w, p.h}}});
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
    std::printf("art: %zu sprites on %zu pages, %zu sounds%s\n", sprites.size(), pages.size(),
                sounds.size(), errors ? " (see the problems above)" : "");
    return 0;
}
