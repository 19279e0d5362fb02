// Downloaded pictures: real baseline JPEGs and PNGs are accepted and decode; progressive
// JPEGs and files built to break stb_image (found by fuzz_cross_promo) are refused with a
// reason before stb_image reads them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/picture.h"

namespace {

std::vector<uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(SALON_TEST_DIR) + "/platform/fixtures/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Picture, RealJpegsAndPngsDecode) {
    std::vector<uint8_t> rgba(5 * 3 * 4, 200);
    const std::vector<uint8_t> png = platform::encodePng(rgba.data(), 5, 3, 4);
    for (auto [name, bytes, w, h] : {std::tuple{"baseline.jpg", fixture("baseline.jpg"), 16, 12},
                                     std::tuple{"png", png, 5, 3}}) {
        SCOPED_TRACE(name);
        ASSERT_GT(bytes.size(), 50u);
        const auto p = platform::decodePicture(bytes.data(), bytes.size(), {});
        ASSERT_TRUE(p.ok()) << p.info.error;
        EXPECT_EQ(p.info.width, w);
        EXPECT_EQ(p.info.height, h);
        EXPECT_EQ(p.rgba.size(), static_cast<size_t>(w * h * 4));
    }
}

TEST(Picture, FilesThatBreakTheDecoderAreRefusedFirst) {
    const std::string emptyData = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) +
                                  std::string("\0\0\0\4\0\0\0\3\x08\x06\0\0\0", 13) +
                                  std::string(4, '\0') + std::string("\0\0\0\0IDAT", 8) +
                                  std::string(4, '\0') +
                                  std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    // A Huffman table segment that fits the file but holds 300 codes.
    std::string huffman("\xff\xd8\xff\xc4\x01\x3f\x00", 7); // 2 + 17 + 300 bytes
    huffman += std::string(14, '\0') + "\xc8\x64" + std::string(300, '\x01') + "\xff\xd9";
    const auto good = fixture("baseline.jpg");
    // A progressive scan whose AC table the file never defines (found by fuzz_cross_promo).
    const auto undefinedTable = fixture("undefined_table.jpg");
    const auto progressive = fixture("progressive.jpg");
    // A baseline scan that says it codes only DC but, being sequential, codes whole blocks
    // with an AC table the file never defines (found by fuzz_cross_promo).
    const auto noAcTable = fixture("baseline_without_ac_table.jpg");
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    const Case cases[] = {
        {"an empty PNG data chunk", {emptyData.begin(), emptyData.end()}, "empty IDAT"},
        {"a Huffman table of more than 256 codes",
         {huffman.begin(), huffman.end()},
         "more than 256 codes"},
        {"a JPEG cut short", {good.begin(), good.begin() + 200}, "cut short"},
        {"a real progressive JPEG", progressive, "progressive"},
        {"a progressive scan with a table the file does not define", undefinedTable, "progressive"},
        {"a sequential scan without its AC table", noAcTable, "AC table the file does not define"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = platform::acceptPicture(c.bytes.data(), c.bytes.size(), {});
        EXPECT_FALSE(info.ok());
        EXPECT_NE(info.error.find(c.why), std::string::npos) << info.error;
        EXPECT_FALSE(platform::decodePicture(c.bytes.data(), c.bytes.size(), {}).ok());
    }
}

} // namespace
