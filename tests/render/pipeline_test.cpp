// The art pipeline on the fixture SVGs (built by the render_fixture_assets target) and the
// packer's fault handling, then the catalogue and the renderer reading what it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/assets/catalogue.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/render/frame.h"
#include "engine/render/png.h"
#include "render_support.h"

using engine::assets::Catalogue;
namespace fs = std::filesystem;

namespace {

const std::string kFixtureManifest = std::string(RENDER_FIXTURE_ASSETS) + "/manifest.json";

// A quad showing a whole sprite at a screen rectangle.
engine::draw::Quad spriteQuad(const engine::assets::SpriteInfo& s, float x, float y, float w,
                              float h) {
    engine::draw::Quad q = rtest::rect(x, y, w, h, {1, 1, 1, 1}, s.page);
    q.uv[0] = {s.uv[0], s.uv[1]};
    q.uv[1] = {s.uv[2], s.uv[1]};
    q.uv[2] = {s.uv[2], s.uv[3]};
    q.uv[3] = {s.uv[0], s.uv[3]};
    return q;
}

int run(const std::string& command) { return std::system(command.c_str()); }

} // namespace

TEST(ArtPipeline, FixtureSvgsBecomeAnAtlasTheCatalogueReads) {
    Catalogue cat;
    ASSERT_TRUE(cat.load(kFixtureManifest));
    // One page for the pictures at the top, one for the ui folder.
    ASSERT_EQ(cat.pages().size(), 2u);
    for (auto& page : cat.pages()) {
        EXPECT_TRUE(fs::exists(page.path));
        EXPECT_TRUE(page.premultiplied);
        EXPECT_FALSE(page.rgb565); // nothing is large and opaque
    }
    EXPECT_EQ(cat.pages()[cat.sprite("ui/green_bar")->page].folder, "ui");
    EXPECT_NE(cat.sprite("ui/green_bar")->page, cat.sprite("red_square")->page);
    // Names are paths under the art folder without ".svg"; sizes are the SVGs' own.
    struct Case {
        const char* name;
        int w, h;
        float pivotY, ppu;
    };
    // soft_bg asks to be rendered at half size: half the pixels, same world size.
    for (Case c : {Case{"red_square", 64, 64, 0.5f, 100}, Case{"blue_circle", 100, 100, 0, 100},
                   Case{"ui/green_bar", 200, 40, 0.5f, 100}, Case{"tall", 30, 300, 0.5f, 50},
                   Case{"soft_bg", 60, 40, 0.5f, 50}}) {
        const auto* s = cat.sprite(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->width, c.w) << c.name;
        EXPECT_EQ(s->height, c.h) << c.name;
        EXPECT_FLOAT_EQ(s->pivot.x, 0.5f) << c.name;
        EXPECT_FLOAT_EQ(s->pivot.y, c.pivotY) << c.name;
        EXPECT_FLOAT_EQ(s->pixelsPerUnit, c.ppu) << c.name;
        EXPECT_NEAR((s->uv[2] - s->uv[0]) * cat.pages()[static_cast<size_t>(s->page)].width, c.w,
                    1e-3)
            << c.name;
    }
    EXPECT_FLOAT_EQ(cat.sprite("tall")->worldSize().y, 6.0f);
    EXPECT_FLOAT_EQ(cat.sprite("soft_bg")->worldSize().x, 1.2f);
    // The SVG that does not render is left out; the clip folder is listed.
    EXPECT_EQ(cat.sprite("broken"), nullptr);
    EXPECT_EQ(cat.sprites().size(), 5u);
    ASSERT_NE(cat.clip("beep"), nullptr);
    EXPECT_TRUE(fs::exists(cat.clip("beep")->path));

    // The scene loader's question is answered from the catalogue once installed.
    cat.install();
    EXPECT_TRUE(engine::assets::exists(engine::AssetKind::Sprite, "ui/green_bar"));
    EXPECT_FALSE(engine::assets::exists(engine::AssetKind::Sprite, "green_bar"));
    EXPECT_TRUE(engine::assets::exists(engine::AssetKind::Sound, "beep"));
    EXPECT_FALSE(engine::assets::exists(engine::AssetKind::Sound, "boop"));
    engine::assets::setLookup(nullptr);
}

TEST(ArtPipeline, AtlasSpritesDrawTheirOwnPixels) {
    auto& cat = engine::assets::catalogue();
    ASSERT_TRUE(cat.load(kFixtureManifest));
    auto list = rtest::listOn({0, 0, 0, 1});
    list.quads.push_back(spriteQuad(*cat.sprite("red_square"), 0, 0, 100, 100));
    list.quads.push_back(spriteQuad(*cat.sprite("blue_circle"), 100, 0, 100, 100));
    list.quads.push_back(spriteQuad(*cat.sprite("tall"), 0, 100, 20, 100));
    list.quads.push_back(spriteQuad(*cat.sprite("ui/green_bar"), 100, 150, 100, 20));
    const size_t before = engine::log::count();
    rtest::Picture p = rtest::render(list);
    EXPECT_EQ(engine::log::count(), before);
    EXPECT_TRUE(rtest::near(p, 50, 50, rtest::kRed));
    EXPECT_TRUE(rtest::near(p, 2, 2, rtest::kRed, 40)); // edges do not bleed
    EXPECT_TRUE(rtest::near(p, 150, 50, rtest::kBlue));
    EXPECT_TRUE(rtest::near(p, 103, 3, rtest::kBlack)); // outside the circle: transparent
    EXPECT_TRUE(rtest::near(p, 10, 120, {255, 255, 0}));
    EXPECT_TRUE(rtest::near(p, 10, 180, {0, 255, 255}));
    EXPECT_TRUE(rtest::near(p, 150, 160, rtest::kGreen));
    EXPECT_EQ(rtest::frame().stats().drawCalls, 2); // one call a folder's page
    cat.clear();
}

TEST(ArtPipeline, PagesBeyondTheBudgetDropTheLongestUnused) {
    // Three pages (all the fixture atlas) and room for one and a half of them.
    Catalogue fixture;
    ASSERT_TRUE(fixture.load(kFixtureManifest));
    const auto page = fixture.pages()[0];
    auto& cat = engine::assets::catalogue();
    cat.clear();
    cat.setPages({page, page, page});
    auto& tex = rtest::frame().renderer().textures();
    tex.release();
    tex.setPageBudget(static_cast<size_t>(page.width) * page.height * 4 * 3 / 2);
    const auto* red = fixture.sprite("red_square");
    auto drawPage = [&](int id) {
        auto list = rtest::listOn({0, 0, 0, 1});
        engine::draw::Quad q = spriteQuad(*red, 0, 0, 100, 100);
        q.texture = id;
        list.quads.push_back(q);
        return rtest::render(list);
    };
    const size_t before = engine::log::count();
    drawPage(0);
    drawPage(1); // page 0 was drawn a frame ago: kept, over the budget for now
    EXPECT_TRUE(tex.loaded(0));
    drawPage(2);
    EXPECT_FALSE(tex.loaded(0));
    EXPECT_TRUE(tex.loaded(1));
    EXPECT_TRUE(tex.loaded(2));
    EXPECT_EQ(tex.pagesLoaded(), 2);
    rtest::Picture p = drawPage(0); // comes back on demand
    EXPECT_TRUE(rtest::near(p, 50, 50, rtest::kRed));
    EXPECT_EQ(engine::log::count(), before);
    tex.setPageBudget(engine::render::Textures::kDefaultPageBudget);
    tex.release();
    cat.clear();
}

TEST(ArtPipeline, PackerSpillsToNewPagesScalesGiantsAndReportsBadPictures) {
    const fs::path dir = fs::path(::testing::TempDir()) / "salon_pack_test";
    fs::remove_all(dir);
    fs::create_directories(dir / "sounds");
    // Pictures: the fixture PNGs the pipeline rendered, a file that is no PNG, and one
    // larger than a page.
    const std::string png = std::string(RENDER_FIXTURE_ASSETS) + "/png/";
    std::ofstream(dir / "bad.png") << "not a picture";
    std::vector<uint8_t> giant(300 * 100 * 4, 200);
    ASSERT_TRUE(engine::render::writePng((dir / "giant.png").string(), 300, 100, giant));
    std::ofstream(dir / "sounds" / "ding.wav") << "RIFF";
    std::ofstream(dir / "sounds" / "notes.txt") << "not a clip";
    {
        std::ofstream list(dir / "sprites.txt");
        list << "a\t" << png << "red_square.png\t\n"
             << "b\t" << png << "blue_circle.png\t\n"
             << "c\t" << png << "ui/green_bar.png\t\n"
             << "bad\t" << (dir / "bad.png").string() << "\t\n"
             << "giant\t" << (dir / "giant.png").string() << "\t\n";
    }
    // 128-pixel pages: the 64 + 100 + 200-wide pictures cannot share one.
    const std::string cmd = std::string(SALON_PACK) + " --list " + (dir / "sprites.txt").string() +
                            " --out " + (dir / "out").string() + " --sounds " +
                            (dir / "sounds").string() + " --max 128 2>" +
                            (dir / "err.txt").string() + " >/dev/null";
    ASSERT_EQ(run(cmd), 0);
    std::ifstream errIn(dir / "err.txt");
    std::string err((std::istreambuf_iterator<char>(errIn)), std::istreambuf_iterator<char>());
    EXPECT_NE(err.find("sprite \"bad\""), std::string::npos) << err;
    EXPECT_NE(err.find("sprite \"giant\""), std::string::npos) << err;
    EXPECT_NE(err.find("sprite \"c\""), std::string::npos) << err; // 200 wide > 128 page

    Catalogue cat;
    ASSERT_TRUE(cat.load((dir / "out" / "manifest.json").string()));
    EXPECT_GE(cat.pages().size(), 2u);
    for (auto& page : cat.pages()) {
        EXPECT_LE(page.width, 128);
        EXPECT_LE(page.height, 128);
        EXPECT_TRUE(fs::exists(page.path));
    }
    EXPECT_EQ(cat.sprite("bad"), nullptr);
    const auto* g = cat.sprite("giant");
    ASSERT_NE(g, nullptr);
    EXPECT_LE(g->width, 124);
    EXPECT_NEAR(g->worldSize().x, 3.0f, 0.05f); // scaled down, same size in the world
    EXPECT_NE(cat.sprite("a")->page, cat.sprite("b")->page);
    ASSERT_NE(cat.clip("ding"), nullptr);
    EXPECT_EQ(cat.clip("notes"), nullptr);
    EXPECT_EQ(cat.clips().size(), 1u);
    fs::remove_all(dir);
}

// Screenshots deflate in bands side by side: every band count, odd widths and a one-row
// picture read back byte for byte.
TEST(ArtPipeline, ScreenshotPngsReadBackExactly) {
    const fs::path dir = fs::path(::testing::TempDir()) / "salon_png_bands";
    fs::create_directories(dir);
    const std::array<std::pair<int, int>, 5> sizes{
        {{1, 1}, {7, 63}, {33, 64}, {17, 200}, {540, 961}}};
    uint32_t seed = 12345;
    for (auto [w, h] : sizes) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < px.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Runs of one colour beside noise: both deflate paths.
            px[i] = (i / 64) % 3 == 0 ? static_cast<uint8_t>(i / 4 % 7)
                                      : static_cast<uint8_t>(seed >> 24);
        }
        const std::string file =
            (dir / ("shot_" + std::to_string(w) + "x" + std::to_string(h) + ".png")).string();
        ASSERT_TRUE(engine::render::writePng(file, w, h, px)) << w << "x" << h;
        engine::render::PagePixels back =
            engine::render::decodePage(file, engine::render::PixelFormat::Rgba8, true, w, h);
        ASSERT_TRUE(back.data) << w << "x" << h << ": " << back.error;
        EXPECT_TRUE(std::equal(px.begin(), px.end(), back.data.get())) << w << "x" << h;
    }
    EXPECT_FALSE(
        engine::render::writePng((dir / "short.png").string(), 4, 4, std::vector<uint8_t>(10)));
    EXPECT_FALSE(
        engine::render::writePng((dir / "none" / "x.png").string(), 1, 1, std::vector<uint8_t>(4)));
    fs::remove_all(dir);
}

TEST(ArtPipeline, PackerKeepsAFoldersPicturesTogether) {
    const fs::path dir = fs::path(::testing::TempDir()) / "salon_pack_groups";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<uint8_t> px(60 * 60 * 4, 255);
    ASSERT_TRUE(engine::render::writePng((dir / "s.png").string(), 60, 60, px));
    // 128-pixel pages hold four 64-pixel cells. "menu" takes three; the two of "wash"
    // would split over two pages if packed freely, so they move to a page together.
    {
        std::ofstream list(dir / "sprites.txt");
        for (const char* name : {"menu/a", "menu/b", "menu/c", "wash/a", "wash/b"})
            list << name << "\t" << (dir / "s.png").string() << "\t\n";
    }
    ASSERT_EQ(run(std::string(SALON_PACK) + " --list " + (dir / "sprites.txt").string() +
                  " --out " + (dir / "out").string() + " --max 128 >/dev/null"),
              0);
    Catalogue cat;
    ASSERT_TRUE(cat.load((dir / "out" / "manifest.json").string()));
    ASSERT_EQ(cat.pages().size(), 2u);
    for (const char* name : {"menu/a", "menu/b", "menu/c"})
        EXPECT_EQ(cat.sprite(name)->page, 0) << name;
    EXPECT_EQ(cat.sprite("wash/a")->page, 1);
    EXPECT_EQ(cat.sprite("wash/b")->page, 1);
    fs::remove_all(dir);
}

TEST(ArtPipeline, LargeOpaquePicturesGo16BitUnlessTheyWouldBand) {
    const fs::path dir = fs::path(::testing::TempDir()) / "salon_pack_formats";
    fs::remove_all(dir);
    fs::create_directories(dir);
    constexpr int kSide = 300;
    auto picture = [&](const std::string& file, auto colourAt) {
        std::vector<uint8_t> px(kSide * kSide * 4);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                std::array<int, 4> c = colourAt(x, y);
                for (int k = 0; k < 4; ++k)
                    px[(static_cast<size_t>(y) * kSide + x) * 4 + k] = static_cast<uint8_t>(c[k]);
            }
        EXPECT_TRUE(engine::render::writePng((dir / file).string(), kSide, kSide, px));
        return (dir / file).string();
    };
    // Two flat colours (no banding in 16 bits); a soft ramp of 40 levels over the width (bands);
    // a picture with a translucent half (premultiplied, never 16-bit); a flat one marked rgba.
    const std::string flat = picture("flat.png", [](int x, int) {
        return x < kSide / 2 ? std::array<int, 4>{200, 120, 80, 255}
                             : std::array<int, 4>{30, 160, 220, 255};
    });
    const std::string ramp = picture("ramp.png", [](int x, int) {
        return std::array<int, 4>{100 + x * 40 / kSide, 90, 90, 255};
    });
    const std::string half = picture("half.png", [](int x, int) {
        return x < kSide / 2 ? std::array<int, 4>{255, 0, 0, 128}
                             : std::array<int, 4>{0, 0, 255, 255};
    });
    std::ofstream(dir / "keep.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" "
                                       "height=\"300\" data-format=\"rgba\"></svg>\n";
    {
        std::ofstream list(dir / "sprites.txt");
        list << "bg/flat\t" << flat << "\t\n"
             << "bg/ramp\t" << ramp << "\t\n"
             << "bg/half\t" << half << "\t\n"
             << "bg/keep\t" << flat << "\t" << (dir / "keep.svg").string() << "\n";
    }
    ASSERT_EQ(run(std::string(SALON_PACK) + " --list " + (dir / "sprites.txt").string() +
                  " --out " + (dir / "out").string() + " >/dev/null"),
              0);
    auto& cat = engine::assets::catalogue();
    ASSERT_TRUE(cat.load((dir / "out" / "manifest.json").string()));
    auto pageOf = [&](const char* name) {
        return cat.pages()[static_cast<size_t>(cat.sprite(name)->page)];
    };
    EXPECT_TRUE(pageOf("bg/flat").rgb565);
    EXPECT_EQ(pageOf("bg/flat").folder, "bg");
    for (const char* name : {"bg/ramp", "bg/half", "bg/keep"}) {
        EXPECT_FALSE(pageOf(name).rgb565) << name;
        EXPECT_TRUE(pageOf(name).premultiplied) << name;
    }
    EXPECT_NE(cat.sprite("bg/flat")->page, cat.sprite("bg/ramp")->page);

    // Drawn: the 16-bit page within a 16-bit step of the colours, the translucent half
    // blended as premultiplied red at half strength over black.
    auto list = rtest::listOn({0, 0, 0, 1});
    list.quads.push_back(spriteQuad(*cat.sprite("bg/flat"), 0, 0, 100, 100));
    list.quads.push_back(spriteQuad(*cat.sprite("bg/half"), 100, 0, 100, 100));
    rtest::frame().renderer().textures().release();
    rtest::Picture p = rtest::render(list);
    EXPECT_TRUE(rtest::near(p, 20, 50, {200, 120, 80}, 5));
    EXPECT_TRUE(rtest::near(p, 80, 50, {30, 160, 220}, 5));
    EXPECT_TRUE(rtest::near(p, 120, 50, {128, 0, 0}, 4));
    EXPECT_TRUE(rtest::near(p, 180, 50, rtest::kBlue, 2));
    rtest::frame().renderer().textures().release();
    cat.clear();
    fs::remove_all(dir);
}

TEST(ArtPipeline, TexturesHoldThePagesTheSceneNamesDecodedAhead) {
    auto& cat = engine::assets::catalogue();
    ASSERT_TRUE(cat.load(kFixtureManifest));
    const int root = cat.sprite("red_square")->page, ui = cat.sprite("ui/green_bar")->page;
    auto& tex = rtest::frame().renderer().textures();
    tex.release();
    auto draw = [&](const char* name) {
        auto list = rtest::listOn({0, 0, 0, 1});
        list.quads.push_back(spriteQuad(*cat.sprite(name), 0, 0, 100, 100));
        return rtest::render(list);
    };
    const size_t before = engine::log::count();
    // Named pages start decoding at once and are there when drawn.
    tex.usePages({root});
    EXPECT_TRUE(engine::render::pageDecodes().pending(root));
    EXPECT_FALSE(engine::render::pageDecodes().pending(ui));
    EXPECT_TRUE(rtest::near(draw("red_square"), 50, 50, rtest::kRed));
    EXPECT_FALSE(engine::render::pageDecodes().pending(root));
    // A page nobody named still draws (loaded on the spot).
    EXPECT_TRUE(rtest::near(draw("ui/green_bar"), 50, 50, rtest::kGreen));
    EXPECT_EQ(tex.pagesLoaded(), 2);
    // The next scene names only the ui page: the other is released.
    tex.usePages({ui});
    EXPECT_FALSE(tex.loaded(root));
    EXPECT_TRUE(tex.loaded(ui));
    EXPECT_FALSE(engine::render::pageDecodes().pending(ui)); // already held
    EXPECT_EQ(engine::log::count(), before);
    tex.release();
    cat.clear();
}

// A folder shown one set at a time: each set on pages of its own, loaded when first drawn
// and let go once idle; a page too large to hold twice streams into its texture.
TEST(ArtPipeline, SetPagesLoadWhenDrawnAndLargePagesStream) {
    const fs::path dir = fs::path(::testing::TempDir()) / "salon_pack_sets";
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto picture = [&](const std::string& file, int side, auto colourAt) {
        std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                std::array<int, 4> c = colourAt(x, y);
                for (int k = 0; k < 4; ++k)
                    px[(static_cast<size_t>(y) * side + x) * 4 + k] = static_cast<uint8_t>(c[k]);
            }
        EXPECT_TRUE(engine::render::writePng((dir / file).string(), side, side, px));
        return (dir / file).string();
    };
    const std::string red = picture("red.png", 40, [](int, int) {
        return std::array<int, 4>{255, 0, 0, 200};
    });
    // Over 8 MB as RGBA: red above, blue below, so every band must land in its place.
    constexpr int kHuge = 1500;
    const std::string huge = picture("huge.png", kHuge, [](int, int y) {
        return y < kHuge / 2 ? std::array<int, 4>{255, 0, 0, 200}
                             : std::array<int, 4>{0, 0, 255, 200};
    });
    for (const char* set : {"a", "b"})
        std::ofstream(dir / (std::string(set) + ".svg"))
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\" "
               "data-page=\""
            << set << "\"></svg>\n";
    {
        std::ofstream list(dir / "sprites.txt");
        list << "kids/a\t" << red << "\t" << (dir / "a.svg").string() << "\n"
             << "kids/b\t" << red << "\t" << (dir / "b.svg").string() << "\n"
             << "kids/common\t" << red << "\t\n"
             << "big/huge\t" << huge << "\t\n";
    }
    ASSERT_EQ(run(std::string(SALON_PACK) + " --list " + (dir / "sprites.txt").string() +
                  " --out " + (dir / "out").string() + " >/dev/null"),
              0);
    auto& cat = engine::assets::catalogue();
    ASSERT_TRUE(cat.load((dir / "out" / "manifest.json").string()));
    const int a = cat.sprite("kids/a")->page, b = cat.sprite("kids/b")->page,
              common = cat.sprite("kids/common")->page, big = cat.sprite("big/huge")->page;
    ASSERT_EQ(cat.pages().size(), 4u);
    EXPECT_EQ(cat.pages()[static_cast<size_t>(a)].set, "a");
    EXPECT_EQ(cat.pages()[static_cast<size_t>(b)].set, "b");
    EXPECT_EQ(cat.pages()[static_cast<size_t>(common)].set, "");
    EXPECT_EQ(cat.pages()[static_cast<size_t>(a)].folder, "kids");

    auto& tex = rtest::frame().renderer().textures();
    tex.release();
    auto& decodes = engine::render::pageDecodes();
    const size_t before = engine::log::count();
    std::vector<int> named = {a, b, common, big};
    std::sort(named.begin(), named.end());
    tex.usePages(named);
    // Only the common page decodes ahead: sets wait to be drawn, the huge page to stream.
    EXPECT_TRUE(decodes.pending(common));
    EXPECT_FALSE(decodes.pending(a));
    EXPECT_FALSE(decodes.pending(b));
    EXPECT_FALSE(decodes.pending(big));

    auto list = rtest::listOn({0, 0, 0, 1});
    list.quads.push_back(spriteQuad(*cat.sprite("kids/a"), 0, 0, 50, 50));
    list.quads.push_back(spriteQuad(*cat.sprite("big/huge"), 50, 0, 100, 100));
    rtest::Picture p = rtest::render(list);
    EXPECT_TRUE(rtest::near(p, 25, 25, {200, 0, 0}, 4));
    EXPECT_TRUE(rtest::near(p, 100, 20, {200, 0, 0}, 4));
    EXPECT_TRUE(rtest::near(p, 100, 80, {0, 0, 200}, 4));
    EXPECT_TRUE(tex.loaded(a));
    EXPECT_FALSE(tex.loaded(b));
    EXPECT_TRUE(tex.loaded(big));
    // Not drawn for kIdleSetFrames frames: the set page goes, the others stay.
    for (long long i = 0; i <= engine::render::Textures::kIdleSetFrames; ++i)
        tex.beginFrame();
    EXPECT_FALSE(tex.loaded(a));
    EXPECT_TRUE(tex.loaded(big));
    EXPECT_EQ(engine::log::count(), before);
    tex.release();
    cat.clear();
    fs::remove_all(dir);
}

TEST(Catalogue, UseGameAssetsLoadsAndInstallsTheBuildsManifest) {
    ::setenv("SALON_ASSETS", RENDER_FIXTURE_ASSETS, 1);
    EXPECT_EQ(engine::assets::defaultManifestPath(), kFixtureManifest);
    ASSERT_TRUE(engine::assets::useGameAssets());
    EXPECT_NE(engine::assets::catalogue().sprite("red_square"), nullptr);
    EXPECT_FALSE(engine::assets::exists(engine::AssetKind::Sprite, "no_such_sprite"));
    ::setenv("SALON_ASSETS", "/nonexistent", 1);
    const size_t before = engine::log::count();
    EXPECT_FALSE(engine::assets::useGameAssets());
    EXPECT_EQ(engine::log::count(), before + 1);
    EXPECT_TRUE(engine::assets::exists(engine::AssetKind::Sprite, "no_such_sprite"));
    ::unsetenv("SALON_ASSETS");
    engine::assets::catalogue().clear();
    engine::assets::setLookup(nullptr);
}

TEST(Catalogue, MalformedManifestsAreReportedNotTrusted) {
    const fs::path dir = fs::path(::testing::TempDir()) / "salon_manifest_test";
    fs::create_directories(dir);
    auto write = [&](const std::string& text) {
        std::ofstream(dir / "manifest.json") << text;
        return (dir / "manifest.json").string();
    };
    Catalogue cat;
    size_t before = engine::log::count();
    EXPECT_FALSE(cat.load((dir / "none.json").string()));
    EXPECT_FALSE(cat.load(write("{ not json")));
    EXPECT_FALSE(cat.load(write("[1, 2]")));
    EXPECT_EQ(engine::log::count(), before + 3);
    EXPECT_FALSE(cat.loaded());

    // Good entries load; each bad one is named in one line and skipped.
    before = engine::log::count();
    ASSERT_TRUE(cat.load(write(R"({
      "pages": [ { "file": "p.png", "size": [100, 100] }, { "file": 3 } ],
      "sprites": {
        "ok":       { "page": 0, "rect": [10, 20, 30, 40], "pivot": [0.5, 0] },
        "nopage":   { "page": 5, "rect": [0, 0, 1, 1] },
        "outside":  { "page": 0, "rect": [90, 90, 20, 20] },
        "badrect":  { "page": 0, "rect": [0, 0] },
        "sizeless": { "page": 1, "rect": [0, 0, 1, 1] },
        "badppu":   { "page": 0, "rect": [0, 0, 1, 1], "ppu": -1 }
      },
      "sounds": { "a": "a.ogg", "b": 7 }
    })")));
    EXPECT_EQ(engine::log::count(), before + 7); // page 1, five sprites, sound b
    ASSERT_NE(cat.sprite("ok"), nullptr);
    EXPECT_EQ(cat.sprites().size(), 1u);
    const auto* ok = cat.sprite("ok");
    EXPECT_FLOAT_EQ(ok->uv[0], 0.1f);
    EXPECT_FLOAT_EQ(ok->uv[3], 0.6f);
    EXPECT_EQ(cat.pages()[0].path, (dir / "p.png").string());
    EXPECT_EQ(cat.clip("a")->path, (dir / "a.ogg").string());
    fs::remove_all(dir);
}
