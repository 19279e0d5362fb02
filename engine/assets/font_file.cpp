// The font check and the bake through stb_truetype (see font_file.h). The check mirrors
// what stb_truetype reads for the code points baked: the same tables found the same way,
// the same cmap lookups, metrics and outlines, with every read bounded by the table it
// belongs to. It uses stb_truetype's own CFF buffer helpers, which never read outside the
// buffer they are given, once every INDEX and dictionary they walk is known to lie inside
// the CFF table.
#include "engine/assets/font_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

namespace {
// stb_truetype's own consistency checks: noted instead of aborting; a file that trips one
// is refused.
thread_local bool stbAsserted = false;
// stb_truetype carries on after a failed assertion, so the flag has to be read after its calls and
// before their results are used. It is per thread, so bakes running side by side do not mix their
// findings.
void noteStbAssert() { stbAsserted = true; }
} // namespace

// Static, so another library baking fonts cannot clash with these symbols.
#define STBTT_assert(x) ((x) ? (void)0 : noteStbAssert())
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace engine::assets::detail {

namespace {

// The glyph asked for is depth 0, so parts nested eight deep pass and the ninth level is refused.
// This also ends a composite that contains itself.
constexpr int kMaxCompositeDepth = 8;
constexpr int kMaxVertices = 20000;      // one glyph, with its components placed
constexpr int kMaxCharstringOps = 20000; // operators and operands run for one glyph
// Without a total, 200 glyphs at 20000 steps each could run 4 million steps; this stops after the
// cost of 25 such glyphs.
constexpr int kMaxFontOps = 500000;      // ... for all of them
constexpr int kMaxGlyphLines = 4;        // a glyph's box against the font's line height
constexpr float kMaxCoordinate = 30000;  // font units; real glyphs stay within a few thousand
constexpr int kBoxSlack = 2;             // font units an outline may stray from its box

// Carries the reason from deep inside the check to the catch in checkFontFile() or bakeFontFile();
// it does not leave those two.
struct Refused {
    std::string why;
};
// Being noreturn, it lets the code after a test rely on that test without an else branch.
[[noreturn]] void refuse(std::string why) { throw Refused{std::move(why)}; }

// Pads to four digits, as code points are usually written: 0xE9 gives 00E9.
std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", v);
    return buf;
}

// The be readers do no bounds check; the caller must have shown that the bytes lie in the file.
// Bytes 01 02 give 258.
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// The same two bytes as a signed value: FF F2 gives -14.
int16_t bes16(const uint8_t* p) { return static_cast<int16_t>(be16(p)); }
// The casts come before the shifts because a byte of 0x80 or more shifted by 24 would overflow a
// signed int.
uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Both fields come from 32-bit values but are kept in 64 bits, so offset + length cannot wrap in
// the range tests.
struct Table {
    const char* tag = "";
    uint64_t offset = 0, length = 0; // offset 0: absent, as stb_truetype sees it
    bool present() const { return offset != 0; }
};

// One CFF INDEX, offsets relative to the CFF table.
struct CffIndex {
    uint64_t start = 0, end = 0, dataStart = 0;
    uint32_t count = 0;
    std::vector<uint32_t> offsets; // count + 1, from 1
    // Stored offsets count from 1, hence the - 1: with offsets 1, 4, 9 element 1 starts 3 bytes
    // into the data and is 5 bytes long. Needs i < count; an empty INDEX has no offsets at all.
    uint64_t elementStart(uint32_t i) const { return dataStart + offsets[i] - 1; }
    uint64_t elementLength(uint32_t i) const { return offsets[i + 1] - offsets[i]; }
};

// Serves one font: the directory, the tables, the CFF structure if there is one, then the glyphs
// the code points reach. A failing test throws Refused, and `info` is fit for baking only when
// run() returns normally. The bytes are borrowed, not copied, and `info` points into them too, so
// they must outlive both.
class Check {
public:
    Check(const uint8_t* data, size_t size, bool checksums)
        : d_(data), n_(size), checksums_(checksums) {}

    // Leaves `info` ready for baking.
    void run(const std::vector<int>& codepoints, stbtt_fontinfo& info) {
        // The flag may still be set from an earlier font on this thread.
        stbAsserted = false;
        // The order counts: tables() needs start_ and numTables_ from directory(), and
        // cffStructure() needs the table that tables() finds.
        directory();
        tables();
        if (cff_.present()) cffStructure();
        // Must precede stbtt_InitFont(), which walks the same CFF data again.
        if (stbAsserted) refuse("its CFF data is malformed");
        std::memset(&info, 0, sizeof info);
        // The structure is zeroed first so that fields the call leaves alone, such as userdata,
        // have a known value. The cast to int fits because directory() has limited the file's
        // size.
        if (!stbtt_InitFont(&info, const_cast<uint8_t*>(d_), static_cast<int>(start_)))
            refuse("stb_truetype cannot start reading it");
        if (cff_.present()) {
            // stb_truetype takes the CFF table as 512 MB long; from here on its reads stop at
            // the table's real end.
            info.cff = stbtt__new_buf(d_ + cff_.offset, static_cast<size_t>(cff_.length));
            // The FDSelect range was cut from the longer buffer, so it is cut again to end with
            // the table.
            if (fdArray_)
                info.fdselect = stbtt__buf_range(&info.cff, static_cast<int>(fdSelect_),
                                                 static_cast<int>(cff_.length - fdSelect_));
            charstringCount_ = static_cast<uint32_t>(stbtt__cff_index_count(&info.charstrings));
        }
        for (int cp : codepoints) {
            const int g = glyphFor(cp);
            // The charstring count is tested besides the glyph count because the two come from
            // different tables and may disagree.
            if (g < 0 || g >= numGlyphs_ || (cff_.present() && uint32_t(g) >= charstringCount_))
                refuse("U+" + hex(static_cast<uint32_t>(cp)) + " maps to glyph " +
                       std::to_string(g) + ", which the font does not have");
            // Several code points can share a glyph, as those the font lacks all map to glyph 0,
            // so each glyph is examined once.
            if (!checked_.insert(g).second) continue;
            horizontalMetrics(g);
            if (cff_.present())
                charstring(info, g);
            else
                trueTypeOutline(info, g, 0);
        }
        // A glyph many lines tall would need an atlas of hundreds of megabytes.
        const int line = bes16(d_ + hhea_.offset + 4) - bes16(d_ + hhea_.offset + 6);
        // Works in font units. With an ascent of 800 and a descent of -200 a line is 1000, so a
        // box more than 4000 wide or tall is refused. tables() has made sure that the line is at
        // least 1.
        for (int g : checked_) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetGlyphBox(&info, g, &x0, &y0, &x1, &y1);
            if (x1 - x0 > kMaxGlyphLines * line || y1 - y0 > kMaxGlyphLines * line)
                refuse("glyph " + std::to_string(g) + " is many times taller or wider than a line");
        }
        // Covers the stb_truetype calls made since the earlier test, from stbtt_InitFont() to the
        // glyph boxes.
        if (stbAsserted) refuse("stb_truetype found it inconsistent");
    }

private:
    // The last test subtracts instead of adding to `at`; the test before it keeps the difference
    // from wrapping. For a table at 100 with 20 bytes, 2 bytes at 118 pass and 3 do not. `at`
    // counts from the start of the file, not of the table.
    bool in(const Table& t, uint64_t at, uint64_t len) const {
        return at >= t.offset && at <= t.offset + t.length && len <= t.offset + t.length - at;
    }
    void need(const Table& t, uint64_t at, uint64_t len, const char* what) const {
        if (!in(t, at, len))
            refuse(std::string(what) + " runs past the end of its '" + t.tag + "' table");
    }
    // Use this for positions worked out from the file's own numbers; direct be16() reads are for
    // fields already covered by a length test.
    uint16_t u16(const Table& t, uint64_t at, const char* what) const {
        need(t, at, 2, what);
        return be16(d_ + at);
    }

    // ---- the table directory ----

    void directory() {
        if (n_ < 12) refuse("it is shorter than a font's header");
        if (n_ > kMaxFontFileBytes) refuse("it is larger than 16 MB");
        auto tag = [&](uint64_t at, const char* t) { return std::memcmp(d_ + at, t, 4) == 0; };
        // These four signatures mean a file with one font, whose directory starts at byte 0.
        const bool single = (d_[0] == '1' && d_[1] == 0 && d_[2] == 0 && d_[3] == 0) ||
                            tag(0, "typ1") || tag(0, "OTTO") ||
                            (d_[0] == 0 && d_[1] == 1 && d_[2] == 0 && d_[3] == 0);
        if (single) {
            start_ = 0;
        } else if (tag(0, "ttcf")) {
            if (n_ < 16) refuse("its collection header is cut short");
            const uint32_t version = be32(d_ + 4);
            if (version != 0x00010000 && version != 0x00020000)
                refuse("its collection header has an unknown version");
            // Read as signed, so a count with its top bit set is refused as negative.
            if (static_cast<int32_t>(be32(d_ + 8)) < 1) refuse("its collection holds no font");
            // Only the first font of a collection is used. Its position comes from the file, so
            // the 12 bytes of its header are tested before being read.
            start_ = be32(d_ + 12);
            if (start_ + 12 > n_) refuse("its first font lies outside the file");
        } else {
            refuse("it is not a TrueType or OpenType font");
        }
        numTables_ = be16(d_ + start_ + 4);
        // A header of 12 bytes and 16 per table: ten tables need 172 bytes from start_.
        if (start_ + 12 + 16ull * numTables_ > n_) refuse("its table directory is cut short");
        // Every table, read or not: a file cut short or damaged is refused as a whole.
        for (uint32_t i = 0; i < numTables_; ++i) {
            const uint8_t* rec = d_ + start_ + 12 + 16ull * i;
            const uint64_t offset = be32(rec + 8), length = be32(rec + 12);
            if (offset + length > n_)
                refuse("its '" + printable(rec) + "' table lies outside the file (cut short?)");
            // The range test above has to come first, as the sum reads the whole table.
            if (checksums_ && checksum(rec, offset, length) != be32(rec + 4))
                refuse("its '" + printable(rec) + "' table fails its checksum (damaged?)");
        }
    }

    // The tag may be arbitrary bytes, so unprintable ones become '?' to keep the log line
    // readable.
    static std::string printable(const uint8_t* tag) {
        std::string t;
        for (int k = 0; k < 4; ++k)
            t += tag[k] >= 0x20 && tag[k] < 0x7f ? static_cast<char>(tag[k]) : '?';
        return t;
    }

    // The table's sum of big-endian words, the last one padded with zeros; the head table
    // counts its checkSumAdjustment as 0.
    uint32_t checksum(const uint8_t* rec, uint64_t offset, uint64_t length) const {
        const bool head = std::memcmp(rec, "head", 4) == 0;
        uint32_t sum = 0;
        // The sum wraps at 32 bits by design. A table of 6 bytes is two words, the second made of
        // two bytes and two zeros.
        for (uint64_t at = 0; at < length; at += 4) {
            uint32_t word = 0;
            for (uint64_t k = 0; k < 4; ++k)
                word = word << 8 | (at + k < length ? d_[offset + at + k] : 0);
            if (head && at == 8) word = 0;
            sum += word;
        }
        return sum;
    }

    // The first directory entry with that tag, as stb_truetype finds it.
    Table find(const char* tag) const {
        // A tag that is not found leaves offset 0, which callers test through present().
        Table t;
        t.tag = tag;
        for (uint32_t i = 0; i < numTables_; ++i) {
            const uint8_t* rec = d_ + start_ + 12 + 16ull * i;
            if (std::memcmp(rec, tag, 4) != 0) continue;
            t.offset = be32(rec + 8);
            t.length = be32(rec + 12);
            if (t.present() && t.offset + t.length > n_)
                refuse(std::string("its '") + tag + "' table lies outside the file");
            return t;
        }
        return t;
    }

    // Finds the tables and tests their lengths before reading fixed fields, then settles on one
    // character map. The CFF table is looked for only when there is no glyf table, so at most one
    // of glyf_ and cff_ is present and later steps can branch on either.
    void tables() {
        cmap_ = find("cmap");
        loca_ = find("loca");
        head_ = find("head");
        glyf_ = find("glyf");
        hhea_ = find("hhea");
        hmtx_ = find("hmtx");
        maxp_ = find("maxp");
        if (!cmap_.present() || !head_.present() || !hhea_.present() || !hmtx_.present())
            refuse("it lacks one of the cmap, head, hhea and hmtx tables");
        if (glyf_.present()) {
            if (!loca_.present()) refuse("it has glyf outlines but no loca table");
        } else {
            cff_ = find("CFF ");
            if (!cff_.present()) refuse("it has neither glyf nor CFF outlines");
        }
        // The three minimum lengths cover the fixed fields read directly here and in run(), such
        // as the loca format at byte 50 of head and the metrics count at byte 34 of hhea.
        if (head_.length < 54) refuse("its head table is too short");
        if (hhea_.length < 36) refuse("its hhea table is too short");
        if (maxp_.present() && maxp_.length < 6) refuse("its maxp table is too short");
        // Without a maxp table the count is set to 65535, and the limit on a glyph number then
        // comes from the tables read for it.
        numGlyphs_ = maxp_.present() ? be16(d_ + maxp_.offset + 4) : 0xffff;
        locaFormat_ = be16(d_ + head_.offset + 50);
        if (glyf_.present() && locaFormat_ > 1)
            refuse("its head table names an unknown loca format");
        const int ascent = bes16(d_ + hhea_.offset + 4), descent = bes16(d_ + hhea_.offset + 6);
        // stbtt_ScaleForPixelHeight() divides by this difference, so zero must not get through,
        // and a negative one would turn the scale round.
        if (ascent - descent < 1) refuse("its ascent does not lie above its descent");
        longMetrics_ = be16(d_ + hhea_.offset + 34);
        // Glyphs past the long entries reuse the last one's advance, so at least one has to exist.
        if (longMetrics_ < 1) refuse("its hhea table counts no horizontal metrics");

        // The character map stb_truetype picks: the last Unicode one.
        need(cmap_, cmap_.offset, 4, "the cmap header");
        const uint32_t subtables = be16(d_ + cmap_.offset + 2);
        need(cmap_, cmap_.offset + 4, 8ull * subtables, "the cmap's list of subtables");
        uint32_t map = 0;
        // There is no break: a later matching subtable replaces an earlier one. Platform 0 matches
        // with whatever encoding, platform 3 only with 1 or 10.
        for (uint32_t i = 0; i < subtables; ++i) {
            const uint8_t* rec = d_ + cmap_.offset + 4 + 8ull * i;
            const uint16_t platform = be16(rec), encoding = be16(rec + 2);
            if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
                map = static_cast<uint32_t>(cmap_.offset) + be32(rec + 4); // wraps as stb's
        }
        if (map == 0) refuse("it has no Unicode character map");
        indexMap_ = map;
        // The position may have wrapped or point outside the cmap table; this bounded read is what
        // catches that.
        format_ = u16(cmap_, map, "the character map");
        // The header is the part glyphFor() reads without further tests. An unknown format also
        // gets 16 here but is refused before the number is used.
        const uint64_t header = format_ == 0 ? 6 : format_ == 6 ? 10 : format_ == 4 ? 14 : 16;
        if (format_ != 0 && format_ != 4 && format_ != 6 && format_ != 12 && format_ != 13)
            refuse("its character map has format " + std::to_string(format_) +
                   ", which this build does not read");
        need(cmap_, map, header, "the character map's header");
        // The group count is a full 32-bit value, so the product is formed in 64 bits.
        if (format_ == 12 || format_ == 13)
            need(cmap_, map + 16, 12ull * be32(d_ + map + 12), "the character map's groups");
    }

    // ---- code point to glyph, as stbtt_FindGlyphIndex computes it ----

    int glyphFor(int cp) const {
        // Gives 0 when the map has no entry for cp. Header fields are read directly because
        // tables() has covered them; positions that depend on cp or on the file's values go
        // through u16() or u8().
        const uint8_t* d = d_;
        const uint32_t im = indexMap_;
        if (format_ == 0) {
            const int32_t bytes = be16(d + im + 2);
            // The stored length includes the 6-byte header, so a length of 262 covers codes 0 to
            // 255.
            if (cp < bytes - 6) return u8(im + 6 + static_cast<uint64_t>(cp));
            return 0;
        }
        if (format_ == 6) {
            const uint32_t first = be16(d + im + 6), count = be16(d + im + 8);
            const auto c = static_cast<uint32_t>(cp);
            // One dense range: with first 32 and count 95, code 65 is read 66 bytes into the array
            // at im + 10.
            if (c >= first && c < first + count)
                return u16(cmap_, im + 10 + 2ull * (c - first), "the character map");
            return 0;
        }
        if (format_ == 4) {
            // The file stores these numbers doubled, as byte sizes, and they are halved into entry
            // counts. The segments lie in four parallel arrays: end codes, start codes after 2
            // spare bytes, deltas and range offsets.
            const uint16_t segcount = static_cast<uint16_t>(be16(d + im + 6) >> 1);
            uint16_t searchRange = static_cast<uint16_t>(be16(d + im + 8) >> 1);
            uint16_t entrySelector = be16(d + im + 10);
            const uint16_t rangeShift = static_cast<uint16_t>(be16(d + im + 12) >> 1);
            const uint32_t endCount = im + 14;
            uint32_t search = endCount;
            // This format holds 16-bit codes only.
            if (cp > 0xffff) return 0;
            const char* what = "the character map's segments";
            // Looks for the first segment whose end is not below cp. With ends 10, 20, 30, 40,
            // 65535 and cp 25, rangeShift is 1: 25 >= 20 moves one entry on, and the step back
            // returns to entry 0. The loop then tries 30 (no) and 20 (yes), and the final step
            // lands on entry 2, ending at 30. The ranges come from the file, so each probe is
            // bounded.
            if (cp >= u16(cmap_, search + rangeShift * 2u, what)) search += rangeShift * 2u;
            search -= 2;
            while (entrySelector) {
                searchRange = static_cast<uint16_t>(searchRange >> 1);
                const uint16_t end = u16(cmap_, search + searchRange * 2u, what);
                if (cp > end) search += searchRange * 2u;
                --entrySelector;
            }
            search += 2;
            const auto item = static_cast<uint16_t>((search - endCount) >> 1);
            const uint16_t start =
                u16(cmap_, uint64_t(im) + 14 + segcount * 2u + 2 + 2u * item, what);
            const uint16_t last = u16(cmap_, uint64_t(endCount) + 2u * item, what);
            // The search only looks at end codes, so cp may fall in the gap before the segment
            // found.
            if (cp < start || cp > last) return 0;
            const uint16_t offset =
                u16(cmap_, uint64_t(im) + 14 + segcount * 6u + 2 + 2u * item, what);
            if (offset == 0) {
                const auto delta = static_cast<int16_t>(
                    u16(cmap_, uint64_t(im) + 14 + segcount * 4u + 2 + 2u * item, what));
                // The sum is taken modulo 65536, so a delta can also lower the code: 65 with delta
                // -36 gives glyph 29.
                return static_cast<uint16_t>(cp + delta);
            }
            // A range offset counts bytes from its own place in the array to the glyph numbers of
            // the segment, which is why the position of that entry is part of the sum.
            return u16(cmap_,
                       uint64_t(offset) + uint64_t(cp - start) * 2 + im + 14 + segcount * 6u + 2 +
                           2u * item,
                       what);
        }
        // 12 and 13: the whole group list lies in the table (checked above).
        const uint32_t groups = be32(d + im + 12);
        int64_t low = 0, high = groups;
        const auto c = static_cast<uint32_t>(cp);
        // A binary search over groups of 12 bytes. For a group 65 to 90 that starts at glyph 36,
        // code 67 gives 38 in format 12, where glyphs run on, and 36 in format 13, where the group
        // shares one. A number too large for an int turns negative, and run() refuses it.
        while (low < high) {
            const int64_t mid = low + ((high - low) >> 1);
            const uint8_t* g = d + im + 16 + mid * 12;
            const uint32_t startChar = be32(g), endChar = be32(g + 4);
            if (c < startChar)
                high = mid;
            else if (c > endChar)
                low = mid + 1;
            else
                return static_cast<int>(format_ == 12 ? be32(g + 8) + c - startChar : be32(g + 8));
        }
        return 0;
    }
    uint8_t u8(uint64_t at) const {
        need(cmap_, at, 1, "the character map");
        return d_[at];
    }

    // ---- metrics ----

    void horizontalMetrics(int g) const {
        // The first longMetrics_ glyphs have 4 bytes each and later ones only a 2-byte bearing:
        // with 3 long entries, glyph 5 needs 12 + 4 + 2 = 18 bytes.
        const uint64_t needed = static_cast<uint32_t>(g) < longMetrics_
                                    ? 4ull * static_cast<uint32_t>(g) + 4
                                    : 4ull * longMetrics_ + 2ull * (g - longMetrics_) + 2;
        need(hmtx_, hmtx_.offset, needed, "the horizontal metrics");
    }

    // ---- TrueType outlines ----

    // The glyph's bytes in glyf (empty when it has none), as stbtt__GetGlyfOffset finds them.
    std::pair<uint64_t, uint64_t> glyphBytes(int g) const {
        uint64_t g1, g2;
        // A glyph ends where the next one starts, so two neighbouring entries are needed. The
        // short format stores half the offset, hence the doubling.
        if (locaFormat_ == 0) {
            need(loca_, loca_.offset + 2ull * g, 4, "the glyph locations");
            g1 = 2ull * be16(d_ + loca_.offset + 2ull * g);
            g2 = 2ull * be16(d_ + loca_.offset + 2ull * g + 2);
        } else {
            need(loca_, loca_.offset + 4ull * g, 8, "the glyph locations");
            g1 = be32(d_ + loca_.offset + 4ull * g);
            g2 = be32(d_ + loca_.offset + 4ull * g + 4);
        }
        // Equal offsets mean a glyph without an outline, such as a space; the caller recognises it
        // by begin == end.
        if (g1 == g2) return {0, 0};
        if (g1 > g2 || g2 > glyf_.length)
            refuse("glyph " + std::to_string(g) + " lies outside the glyf table");
        // Ten bytes hold the contour count and the box, which trueTypeOutline() reads without
        // another test.
        if (g2 - g1 < 10) refuse("glyph " + std::to_string(g) + " is shorter than its header");
        return {glyf_.offset + g1, glyf_.offset + g2};
    }

    // The outline stb_truetype builds for glyph g, checked on the way.
    std::vector<stbtt_vertex> trueTypeOutline(const stbtt_fontinfo& info, int g, int depth) {
        if (depth > kMaxCompositeDepth)
            refuse("its composite glyphs nest too deep or contain themselves");
        std::vector<stbtt_vertex> out;
        if (g >= numGlyphs_) return out; // stb_truetype draws nothing for it
        const auto [begin, end] = glyphBytes(g);
        if (begin == end) return out;
        const std::string name = "glyph " + std::to_string(g);
        const int contours = bes16(d_ + begin);
        if (contours > 0) {
            // Has to pass before stbtt_GetGlyphShape() runs, because that call reads the points
            // without bounds of its own.
            simpleGlyph(begin, end, contours, name);
            stbtt_vertex* v = nullptr;
            // The vertices are copied out so the library's array can be freed here. It stays null
            // for a glyph without points, hence the test before the copy.
            const int count = stbtt_GetGlyphShape(&info, g, &v);
            if (v) out.assign(v, v + std::max(count, 0));
            STBTT_free(v, info.userdata);
        } else if (contours < 0) {
            compositeGlyph(info, begin, end, depth, name, out);
        }
        // The rasteriser fills the glyph's box; an outline outside it would draw outside.
        const int x0 = bes16(d_ + begin + 2), y0 = bes16(d_ + begin + 4);
        const int x1 = bes16(d_ + begin + 6), y1 = bes16(d_ + begin + 8);
        if (x0 > x1 || y0 > y1) refuse(name + " has an inside-out box");
        auto inside = [&](int x, int y) {
            return x >= x0 - kBoxSlack && x <= x1 + kBoxSlack && y >= y0 - kBoxSlack &&
                   y <= y1 + kBoxSlack;
        };
        // A quadratic curve stays within the triangle of its two ends and its control point, so
        // testing these points bounds the whole curve.
        for (const stbtt_vertex& v : out)
            if (!inside(v.x, v.y) || (v.type == STBTT_vcurve && !inside(v.cx, v.cy)))
                refuse(name + "'s outline leaves its box");
        return out;
    }

    // Walks what stb_truetype reads of a simple glyph.
    void simpleGlyph(uint64_t begin, uint64_t end, int contours, const std::string& name) const {
        // Named and tagged as glyf but covering this glyph alone, so need() also refuses a read
        // that strays into the next glyph.
        Table glyph{"glyf", begin, end - begin};
        const uint64_t ends = begin + 10;
        need(glyph, ends, 2ull * contours + 2, (name + "'s contour ends").c_str());
        int previous = -1;
        // Each entry is the index of a contour's last point and they must rise: 3 then 7 means two
        // contours of four points, eight in all.
        for (int c = 0; c < contours; ++c) {
            const int e = be16(d_ + ends + 2ull * c);
            if (e <= previous) refuse(name + "'s contours do not follow each other");
            previous = e;
        }
        const int points = previous + 1;
        if (points > kMaxVertices) refuse(name + " has too many points");
        // The 2 bytes of this length were included in the test of the contour ends above.
        const uint64_t instructions = be16(d_ + ends + 2ull * contours);
        uint64_t p = ends + 2ull * contours + 2 + instructions;
        need(glyph, ends + 2ull * contours + 2, instructions, (name + "'s instructions").c_str());
        std::vector<uint8_t> flags(static_cast<size_t>(points));
        int repeat = 0;
        uint8_t f = 0;
        const std::string what = name + "'s points";
        // Flags have to be unpacked one by one because only their end shows where the coordinates
        // begin. Bit 8 says a repeat count follows: the bytes 09 03 describe four points.
        for (int i = 0; i < points; ++i) {
            if (repeat == 0) {
                need(glyph, p, 1, what.c_str());
                f = d_[p++];
                if (f & 8) {
                    need(glyph, p, 1, what.c_str());
                    repeat = d_[p++];
                }
            } else {
                --repeat;
            }
            flags[static_cast<size_t>(i)] = f;
        }
        // Coordinates vary in size. For x, flag 2 means one byte, flag 16 alone means unchanged
        // and no byte, and neither means two bytes; y uses 4 and 32 the same way. So a point with
        // flags 0x01 takes 4 bytes, 0x37 takes 2 and 0x31 takes none.
        uint64_t coordinates = 0;
        for (uint8_t fl : flags)
            coordinates += (fl & 2) ? 1 : (fl & 16) ? 0 : 2;
        for (uint8_t fl : flags)
            coordinates += (fl & 4) ? 1 : (fl & 32) ? 0 : 2;
        need(glyph, p, coordinates, what.c_str());
        // A last contour of one point off the curve makes stb_truetype look one point past
        // the glyph's end.
        const int lastStart = contours > 1 ? be16(d_ + ends + 2ull * (contours - 2)) + 1 : 0;
        // With contour ends 3 and 4 the last contour starts at 4, which is also the last of five
        // points, so it is a lone one.
        if (lastStart == points - 1 && !(flags.back() & 1))
            refuse(name + " ends in a lone point off its curve");
    }

    // Builds the outline from parts, each fetched through trueTypeOutline(), which comes back here
    // when a part is itself composite. The placed points are appended to `out`, and the caller
    // then holds them against this glyph's own box.
    void compositeGlyph(const stbtt_fontinfo& info, uint64_t begin, uint64_t end, int depth,
                        const std::string& name, std::vector<stbtt_vertex>& out) {
        Table glyph{"glyf", begin, end - begin};
        const std::string what = name + "'s parts";
        uint64_t p = begin + 10;
        bool more = true;
        while (more) {
            need(glyph, p, 4, what.c_str());
            const uint16_t flags = be16(d_ + p), part = be16(d_ + p + 2);
            p += 4;
            float mtx[6] = {1, 0, 0, 1, 0, 0};
            if (!(flags & 2)) refuse(name + " places a part by matching points");
            // Bit 0 chooses between two 16-bit offsets and two signed bytes. p must advance by
            // just that much, as the scale follows directly.
            if (flags & 1) {
                need(glyph, p, 4, what.c_str());
                mtx[4] = bes16(d_ + p);
                mtx[5] = bes16(d_ + p + 2);
                p += 4;
            } else {
                need(glyph, p, 2, what.c_str());
                mtx[4] = static_cast<int8_t>(d_[p]);
                mtx[5] = static_cast<int8_t>(d_[p + 1]);
                p += 2;
            }
            // Fixed point with 14 fraction bits: 0x4000 is 1 and 0x2000 is 0.5.
            auto f2dot14 = [&](uint64_t at) { return bes16(d_ + at) / 16384.0f; };
            // At most one of the three forms is read: a single scale, one for each axis, or a full
            // 2 x 2 matrix. With none of them the matrix stays the identity set above.
            if (flags & (1 << 3)) {
                need(glyph, p, 2, what.c_str());
                mtx[0] = mtx[3] = f2dot14(p);
                mtx[1] = mtx[2] = 0;
                p += 2;
            } else if (flags & (1 << 6)) {
                need(glyph, p, 4, what.c_str());
                mtx[0] = f2dot14(p);
                mtx[1] = mtx[2] = 0;
                mtx[3] = f2dot14(p + 2);
                p += 4;
            } else if (flags & (1 << 7)) {
                need(glyph, p, 8, what.c_str());
                mtx[0] = f2dot14(p);
                mtx[1] = f2dot14(p + 2);
                mtx[2] = f2dot14(p + 4);
                mtx[3] = f2dot14(p + 6);
                p += 8;
            }
            // The same arithmetic as stb_truetype's, so the values it stores as shorts are
            // known to fit before it stores them.
            const float m = std::sqrt(mtx[0] * mtx[0] + mtx[1] * mtx[1]);
            const float n = std::sqrt(mtx[2] * mtx[2] + mtx[3] * mtx[3]);
            std::vector<stbtt_vertex> sub = trueTypeOutline(info, part, depth + 1);
            auto place = [&](stbtt_vertex_type& x, stbtt_vertex_type& y) {
                const stbtt_vertex_type ox = x, oy = y;
                const float px = m * (mtx[0] * ox + mtx[2] * oy + mtx[4]);
                const float py = n * (mtx[1] * ox + mtx[3] * oy + mtx[5]);
                // Written as a negated <= so that a NaN is refused as well. The limit lies below
                // 32767, so the casts to short cannot overflow.
                if (!(std::fabs(px) <= kMaxCoordinate && std::fabs(py) <= kMaxCoordinate))
                    refuse(name + " moves a part far outside any glyph");
                x = static_cast<stbtt_vertex_type>(px);
                y = static_cast<stbtt_vertex_type>(py);
            };
            for (stbtt_vertex& v : sub) {
                place(v.x, v.y);
                place(v.cx, v.cy);
            }
            // Parts that contain parts multiply the points, so the total is tested before the copy
            // and not after.
            if (out.size() + sub.size() > static_cast<size_t>(kMaxVertices))
                refuse(name + " has too many points");
            out.insert(out.end(), sub.begin(), sub.end());
            more = (flags & (1 << 5)) != 0;
        }
    }

    // ---- CFF ----

    CffIndex index(uint64_t at, const char* what) const {
        // Reads and validates one INDEX at a position relative to the CFF table. `end` is where
        // the next structure starts, which lets cffStructure() step from list to list.
        CffIndex ix;
        const uint64_t len = cff_.length;
        const std::string where = std::string("its CFF ") + what;
        if (at + 2 > len) refuse(where + " lies outside the CFF table");
        const uint8_t* base = d_ + cff_.offset;
        ix.start = at;
        ix.count = be16(base + at);
        // An empty INDEX consists of its 2-byte count alone, with no offset size and no offsets.
        if (ix.count == 0) {
            ix.end = ix.dataStart = at + 2;
            return ix;
        }
        if (at + 3 > len) refuse(where + " is cut short");
        const int offSize = base[at + 2];
        if (offSize < 1 || offSize > 4)
            refuse(where + " has offsets of " + std::to_string(offSize) + " bytes");
        const uint64_t offsets = at + 3;
        // There is one offset more than there are elements, since the last marks the end of the
        // data.
        if (offsets + (ix.count + 1ull) * offSize > len) refuse(where + " is cut short");
        ix.offsets.resize(ix.count + 1);
        for (uint32_t i = 0; i <= ix.count; ++i) {
            uint32_t v = 0;
            for (int k = 0; k < offSize; ++k)
                v = v << 8 | base[offsets + uint64_t(i) * offSize + k];
            // Since the offsets start at 1 and never fall, an element's length cannot wrap, and
            // testing the last offset against the table bounds all elements.
            if ((i == 0 && v != 1) || (i > 0 && v < ix.offsets[i - 1]))
                refuse(where + " has offsets out of order");
            ix.offsets[i] = v;
        }
        ix.dataStart = offsets + (ix.count + 1ull) * offSize;
        // For an INDEX at 0 with two elements, 1-byte offsets and the values 1, 4, 9, the data
        // starts at 6 and ends at 6 + 9 - 1 = 14.
        ix.end = ix.dataStart + ix.offsets[ix.count] - 1;
        if (ix.end > len) refuse(where + " runs past the CFF table");
        return ix;
    }

    // Needs i < ix.count. The buffer covers the element alone, so the library's helpers stop at
    // its end.
    stbtt__buf element(const CffIndex& ix, uint32_t i) const {
        return stbtt__new_buf(d_ + cff_.offset + ix.elementStart(i),
                              static_cast<size_t>(ix.elementLength(i)));
    }

    // As stb_truetype converts an offset read from a dictionary to a buffer position.
    static int64_t position(uint32_t v) { return static_cast<int32_t>(v); }

    // A font dictionary's private dictionary and its subroutines, where stb_truetype
    // looks for them (stbtt__get_subrs).
    void privateSubrs(stbtt__buf dict, const char* what) const {
        // The dictionary is passed by value, so reading moves only this copy's cursor. Operator 18
        // gives the size first and the offset second.
        stbtt_uint32 loc[2] = {0, 0}, subrs = 0;
        stbtt__dict_get_ints(&dict, 18, 2, loc);
        if (!loc[1] || !loc[0]) return;
        const int64_t o = position(loc[1]), s = position(loc[0]);
        if (o < 0 || s < 0) return; // an empty range to stb_truetype
        if (o + s > static_cast<int64_t>(cff_.length))
            refuse(std::string("its CFF ") + what + " private dictionary lies outside the table");
        stbtt__buf priv = stbtt__new_buf(d_ + cff_.offset + o, static_cast<size_t>(s));
        stbtt__dict_get_ints(&priv, 19, 1, &subrs);
        if (!subrs) return;
        // Operator 19 counts from the start of the private dictionary: with that at 1000 and a
        // value of 50, the subroutines lie at 1050.
        const int64_t at = position(loc[1] + subrs);
        if (at < 0 || at > (512 << 20)) return; // past the end: no subroutines
        // stbtt_InitFont() looks them up while it still assumes the longer table, so a position
        // between the real end and that assumed one has to be refused here.
        if (at >= static_cast<int64_t>(cff_.length))
            refuse(std::string("its CFF ") + what + " subroutines lie outside the table");
        // The result is dropped; the call is made for the refusals it may raise.
        index(static_cast<uint64_t>(at), "subroutines");
    }

    // Everything stbtt_InitFont and the charstrings read of the CFF table.
    void cffStructure() {
        if (cff_.length < 4) refuse("its CFF table is too short");
        // Byte 2 of the table is the header's size, and four lists then follow one another, so
        // each starts where the one before ended.
        const CffIndex names = index(d_[cff_.offset + 2], "name list");
        const CffIndex top = index(names.end, "top dictionary list");
        if (top.count < 1) refuse("its CFF table has no top dictionary");
        const CffIndex strings = index(top.end, "string list");
        index(strings.end, "global subroutines");
        stbtt__buf topDict = element(top, 0);
        // These defaults stand when the dictionary lacks an operator; a missing charstring type
        // thus counts as 2. Operators with 0x100 added are the two-byte ones behind an escape.
        stbtt_uint32 charstrings = 0, type = 2, fdArray = 0, fdSelect = 0;
        stbtt__dict_get_ints(&topDict, 17, 1, &charstrings);
        stbtt__dict_get_ints(&topDict, 0x100 | 6, 1, &type);
        stbtt__dict_get_ints(&topDict, 0x100 | 36, 1, &fdArray);
        stbtt__dict_get_ints(&topDict, 0x100 | 37, 1, &fdSelect);
        privateSubrs(topDict, "top");
        if (type != 2) refuse("its CFF charstrings are not of type 2");
        if (charstrings == 0) refuse("its CFF table has no charstrings");
        auto inTable = [&](uint32_t v, const char* what) {
            const int64_t at = position(v);
            if (at < 0 || at >= static_cast<int64_t>(cff_.length))
                refuse(std::string("its CFF ") + what + " lie outside the table");
            return static_cast<uint64_t>(at);
        };
        index(inTable(charstrings, "charstrings"), "charstrings");
        // Only fonts split into several font dictionaries have this entry. Each dictionary brings
        // its own subroutines, so all of them are checked, and fonts_ is kept for the number test
        // in charstring().
        if (fdArray) {
            if (!fdSelect) refuse("its CFF font dictionaries have no FDSelect");
            fdSelect_ = inTable(fdSelect, "FDSelect data");
            fonts_ = index(inTable(fdArray, "font dictionaries"), "font dictionaries");
            for (uint32_t i = 0; i < fonts_.count; ++i)
                privateSubrs(element(fonts_, i), "font dictionary's");
            fdArray_ = true;
        }
    }

    // The font dictionary of a glyph, as stbtt__cid_get_glyph_subrs finds it.
    int fontDict(const stbtt_fontinfo& info, int glyph) const {
        // A copy, so that seeking does not move the cursor inside the shared `info`.
        stbtt__buf fdselect = info.fdselect;
        stbtt__buf_seek(&fdselect, 0);
        const int fmt = stbtt__buf_get8(&fdselect);
        // Format 0 is one byte for each glyph, right after the format byte.
        if (fmt == 0) {
            stbtt__buf_skip(&fdselect, glyph);
            return stbtt__buf_get8(&fdselect);
        }
        if (fmt == 3) {
            const int ranges = static_cast<int>(stbtt__buf_get16(&fdselect));
            int start = static_cast<int>(stbtt__buf_get16(&fdselect));
            // Format 3 stores ranges, each ending where the next starts. With starts 0 and 100,
            // dictionaries 0 and 1 and a final mark of 200, glyph 150 gets dictionary 1.
            for (int i = 0; i < ranges; ++i) {
                const int v = stbtt__buf_get8(&fdselect);
                const int end = static_cast<int>(stbtt__buf_get16(&fdselect));
                if (glyph >= start && glyph < end) return v;
                start = end;
            }
        }
        // No range or an unknown format; charstring() turns this into a refusal.
        return -1;
    }

    // Runs glyph g's charstring as stbtt__run_charstring does, counting what it costs and
    // where its points go.
    void charstring(const stbtt_fontinfo& info, int glyph) const {
        // Numbers are pushed onto s, and a drawing operator uses them and empties the stack. The
        // bare returns for missing operands or unknown operators refuse nothing: stb_truetype
        // gives a charstring up at the same places and draws no outline for it. Refusals are kept
        // for what would cost too much or leave the coordinate range.
        const std::string name = "glyph " + std::to_string(glyph);
        // Follows the current point and the start of the contour and counts the vertices, without
        // storing an outline.
        struct Pen {
            const std::string& name;
            float x = 0, y = 0, firstX = 0, firstY = 0;
            int vertices = 0;
            void at(float v) const {
                // The negated form also catches NaN.
                if (!(std::fabs(v) <= kMaxCoordinate))
                    refuse(name + "'s outline goes far outside any glyph");
            }
            void vertex() {
                if (++vertices > kMaxVertices) refuse(name + " has too many points");
            }
            // A contour that does not end where it began gets a closing line, which costs one more
            // vertex.
            void close() {
                if (firstX != x || firstY != y) vertex();
            }
            void move(float dx, float dy) {
                // Has to run before firstX and firstY change, since it compares with the start of
                // the contour being left.
                close();
                firstX = x = x + dx;
                firstY = y = y + dy;
                at(x);
                at(y);
                vertex();
            }
            void line(float dx, float dy) {
                x += dx;
                y += dy;
                at(x);
                at(y);
                vertex();
            }
            void curve(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3) {
                // Each pair is relative to the point before it: from (0, 0) the values 10, 0, 5,
                // 5, 0, 10 give controls (10, 0) and (15, 5) and the end (15, 15). Controls are
                // tested too, as they are stored like the end points.
                const float cx1 = x + dx1, cy1 = y + dy1, cx2 = cx1 + dx2, cy2 = cy1 + dy2;
                x = cx2 + dx3;
                y = cy2 + dy3;
                for (float v : {x, y, cx1, cy1, cx2, cy2})
                    at(v);
                vertex();
            }
        } pen{name};

        int inHeader = 1, maskbits = 0, depth = 0, sp = 0, ops = 0;
        bool hasSubrs = false;
        float s[48];
        // Ten entries match the depth test at the calls below. `subrs` starts as the font-wide set
        // and is replaced on the first call when the font has several dictionaries.
        stbtt__buf stack[10], subrs = info.subrs;
        stbtt__buf b = stbtt__cff_index_get(info.charstrings, glyph);
        while (b.cursor < b.size) {
            // Subroutines calling subroutines can turn a few bytes into a very long run, so steps
            // are counted, not bytes.
            if (++ops > kMaxCharstringOps || ++fontOps_ > kMaxFontOps)
                refuse(name + "'s charstring runs too long");
            int i = 0;
            bool clear = true;
            const int b0 = stbtt__buf_get8(&b);
            switch (b0) {
            case 0x13: // hintmask
            case 0x14: // cntrmask
                // Numbers still waiting at the first mask are stems too, two numbers each, and
                // must be counted before the mask's size is known.
                if (inHeader) maskbits += sp / 2;
                inHeader = 0;
                // One bit per stem, rounded up: 9 stems take 2 bytes. A wrong count would make
                // mask bytes run as operators.
                stbtt__buf_skip(&b, (maskbits + 7) / 8);
                break;
            case 0x01:
            case 0x03:
            case 0x12:
            case 0x17: // stems
                maskbits += sp / 2;
                break;
            case 0x15: // rmoveto
                inHeader = 0;
                if (sp < 2) return;
                // Taken from the top of the stack because the first move may have the glyph's
                // width lying below its operands.
                pen.move(s[sp - 2], s[sp - 1]);
                break;
            case 0x04: // vmoveto
                inHeader = 0;
                if (sp < 1) return;
                pen.move(0, s[sp - 1]);
                break;
            case 0x16: // hmoveto
                inHeader = 0;
                if (sp < 1) return;
                pen.move(s[sp - 1], 0);
                break;
            case 0x05: // rlineto
                if (sp < 2) return;
                for (; i + 1 < sp; i += 2)
                    pen.line(s[i], s[i + 1]);
                break;
            case 0x07: // vlineto
                if (sp < 1) return;
                // Enters the loop below at its second half, so the same code alternates from a
                // vertical start. As hlineto, the operands 10, 20, 30 go 10 along x, 20 along y
                // and 30 along x.
                goto vlineto;
            case 0x06: // hlineto
                if (sp < 1) return;
                for (;;) {
                    if (i >= sp) break;
                    pen.line(s[i], 0);
                    i++;
                vlineto:
                    if (i >= sp) break;
                    pen.line(0, s[i]);
                    i++;
                }
                break;
            case 0x1F: // hvcurveto
                if (sp < 4) return;
                goto hvcurveto;
            case 0x1E: // vhcurveto
                if (sp < 4) return;
                for (;;) {
                    if (i + 3 >= sp) break;
                    // Curves alternate between starting along y and along x. Only when exactly
                    // five operands remain does the last one shift the end off its axis: nine
                    // operands make two curves, the second using five.
                    pen.curve(0, s[i], s[i + 1], s[i + 2], s[i + 3],
                              (sp - i == 5) ? s[i + 4] : 0.0f);
                    i += 4;
                hvcurveto:
                    if (i + 3 >= sp) break;
                    pen.curve(s[i], 0, s[i + 1], s[i + 2], (sp - i == 5) ? s[i + 4] : 0.0f,
                              s[i + 3]);
                    i += 4;
                }
                break;
            case 0x08: // rrcurveto
                if (sp < 6) return;
                for (; i + 5 < sp; i += 6)
                    pen.curve(s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
                break;
            case 0x18: // rcurveline
                if (sp < 8) return;
                // Stops short of the last two operands, which are the line: eight operands give
                // one curve and one line.
                for (; i + 5 < sp - 2; i += 6)
                    pen.curve(s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
                if (i + 1 >= sp) return;
                pen.line(s[i], s[i + 1]);
                break;
            case 0x19: // rlinecurve
                if (sp < 8) return;
                // Leaves the last six operands for the curve: eight give one line and one curve.
                for (; i + 1 < sp - 6; i += 2)
                    pen.line(s[i], s[i + 1]);
                if (i + 5 >= sp) return;
                pen.curve(s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
                break;
            case 0x1A:   // vvcurveto
            case 0x1B: { // hhcurveto
                if (sp < 4) return;
                float f = 0;
                // An odd count means an extra first operand, the sideways shift of the first curve
                // only; it is cleared after use.
                if (sp & 1) {
                    f = s[i];
                    i++;
                }
                for (; i + 3 < sp; i += 4) {
                    if (b0 == 0x1B)
                        pen.curve(s[i], f, s[i + 1], s[i + 2], s[i + 3], 0);
                    else
                        pen.curve(f, s[i], s[i + 1], s[i + 2], 0, s[i + 3]);
                    f = 0;
                }
                break;
            }
            case 0x0A: // callsubr
                // The dictionary is looked up at the glyph's first local call and kept for later
                // ones. The number is tested before stbtt__cid_get_glyph_subrs() uses it to pick a
                // dictionary.
                if (!hasSubrs) {
                    if (info.fdselect.size) {
                        const int fd = fontDict(info, glyph);
                        if (fd < 0 || static_cast<uint32_t>(fd) >= fonts_.count)
                            refuse(name + " has no font dictionary");
                        subrs = stbtt__cid_get_glyph_subrs(&info, glyph);
                    }
                    hasSubrs = true;
                }
                [[fallthrough]];
            case 0x1D: { // callgsubr
                if (sp < 1) return;
                // Only the subroutine's number is popped; the operands below it stay for the
                // subroutine, which is why `clear` is turned off.
                const int v = static_cast<int>(s[--sp]);
                // Tested before the push, so the ten saved positions cannot be exceeded.
                if (depth >= 10) return;
                stack[depth++] = b;
                b = stbtt__get_subr(b0 == 0x0A ? subrs : info.gsubrs, v);
                // An empty buffer is what comes back for a number with no subroutine.
                if (b.size == 0) return;
                b.cursor = 0;
                clear = false;
                break;
            }
            case 0x0B: // return
                if (depth <= 0) return;
                b = stack[--depth];
                clear = false;
                break;
            case 0x0E: // endchar
                pen.close();
                return;
            case 0x0C: { // two-byte escape: the flexes
                const int b1 = stbtt__buf_get8(&b);
                // The second curve takes back the rise s[2] of the first, so the flex ends at the
                // height where it began.
                if (b1 == 0x22) { // hflex
                    if (sp < 7) return;
                    pen.curve(s[0], 0, s[1], s[2], s[3], 0);
                    pen.curve(s[4], 0, s[5], -s[2], s[6], 0);
                } else if (b1 == 0x23) { // flex
                    if (sp < 13) return;
                    pen.curve(s[0], s[1], s[2], s[3], s[4], s[5]);
                    pen.curve(s[6], s[7], s[8], s[9], s[10], s[11]);
                } else if (b1 == 0x24) { // hflex1
                    // The last value cancels s[1], s[3] and s[7], the other vertical moves, so
                    // this form also returns to its starting height.
                    if (sp < 9) return;
                    pen.curve(s[0], s[1], s[2], s[3], s[4], 0);
                    pen.curve(s[5], 0, s[6], s[7], s[8], -(s[1] + s[3] + s[7]));
                } else if (b1 == 0x25) { // flex1
                    if (sp < 11) return;
                    // The last operand belongs to the axis with the larger travel, and the other
                    // axis returns to its start: with dx 60 and dy 4, dx6 stays s[10] and dy6
                    // becomes -4.
                    float dx6 = s[10], dy6 = s[10];
                    const float dx = s[0] + s[2] + s[4] + s[6] + s[8];
                    const float dy = s[1] + s[3] + s[5] + s[7] + s[9];
                    if (std::fabs(dx) > std::fabs(dy))
                        dy6 = -dy;
                    else
                        dx6 = -dx;
                    pen.curve(s[0], s[1], s[2], s[3], s[4], s[5]);
                    pen.curve(s[6], s[7], s[8], s[9], dx6, dy6);
                } else {
                    return;
                }
                break;
            }
            default: {
                // From here on only numbers remain: 28, 255 and bytes from 32 up begin one.
                if (b0 != 255 && b0 != 28 && b0 < 32) return;
                float f;
                if (b0 == 255) {
                    // Fixed point with 16 fraction bits: 0x00018000 gives 1.5.
                    f = static_cast<float>(static_cast<stbtt_int32>(stbtt__buf_get32(&b))) /
                        0x10000;
                } else {
                    // stbtt__cff_int() wants to read the leading byte itself, so the cursor goes
                    // back over it.
                    stbtt__buf_skip(&b, -1);
                    f = static_cast<float>(static_cast<stbtt_int16>(stbtt__cff_int(&b)));
                }
                // Guards the write below; s holds 48 values.
                if (sp >= 48) return;
                s[sp++] = f;
                clear = false;
                break;
            }
            }
            // Numbers, calls and returns leave the operands in place; other operators that get
            // here have used them up.
            if (clear) sp = 0;
        }
    }

    const uint8_t* d_;
    size_t n_;
    bool checksums_;
    // Position of the font's directory, not 0 in a collection. Only the directory is read relative
    // to it; table offsets count from the start of the file.
    uint64_t start_ = 0;
    uint32_t numTables_ = 0;
    Table cmap_, loca_, head_, glyf_, hhea_, hmtx_, maxp_, cff_;
    int numGlyphs_ = 0;
    int locaFormat_ = 0;
    uint32_t longMetrics_ = 0;
    // Position of the chosen character map from the start of the file.
    uint32_t indexMap_ = 0;
    int format_ = 0;
    bool fdArray_ = false;
    // Relative to the CFF table, and meaningful only when fdArray_ is set.
    uint64_t fdSelect_ = 0;
    CffIndex fonts_;
    uint32_t charstringCount_ = 0;
    // Doubles as the list of distinct glyphs whose boxes run() measures at the end.
    std::set<int> checked_;
    // Runs on over all glyphs of one Check; mutable because charstring() is const.
    mutable int fontOps_ = 0;
};

} // namespace

// Runs the check alone and drops the prepared stbtt_fontinfo. An empty result means that the font
// was accepted.
std::string checkFontFile(const uint8_t* data, size_t size, const std::vector<int>& codepoints,
                          bool checksums) {
    stbtt_fontinfo info;
    try {
        Check(data, size, checksums).run(codepoints, info);
    } catch (const Refused& r) {
        return r.why;
    }
    return "";
}

// On failure `out` is left empty and `why` is filled. On success `why` is not touched, so a caller
// that judges by it, as Font::loadBytes() does, must pass it in empty.
bool bakeFontFile(const uint8_t* data, size_t size, float bakeSize,
                  const std::vector<int>& codepoints, BakedFont& out, std::string& why,
                  bool checksums) {
    out = BakedFont();
    stbtt_fontinfo info;
    try {
        Check(data, size, checksums).run(codepoints, info);
    } catch (const Refused& r) {
        why = r.why;
        return false;
    }
    // A copy, because the pack range takes a pointer to non-const ints.
    std::vector<int> cps = codepoints;
    std::vector<stbtt_packedchar> packed(cps.size());
    std::vector<stbrp_rect> rects(cps.size());
    stbtt_pack_range range{};
    range.font_size = bakeSize;
    range.array_of_unicode_codepoints = cps.data();
    range.num_chars = static_cast<int>(cps.size());
    range.chardata_for_range = packed.data();

    // Grow the atlas until every glyph fits.
    bool ok = false;
    // Doubles one side at a time, width first: 512 x 512, 1024 x 512, 1024 x 1024, up to 4096 x
    // 4096. The step also runs after a success, so the size used is recorded inside the loop.
    for (int w = 512, h = 512; !ok && w <= 4096; (w == h ? w : h) *= 2) {
        // Cleared for each try, as one that did not fit may have drawn some glyphs already.
        out.atlas.assign(static_cast<size_t>(w) * h, 0);
        stbtt_pack_context pc;
        // Stride 0 means rows without gaps, and 2 pixels of padding keep neighbouring glyphs apart
        // when the atlas is sampled with filtering.
        if (!stbtt_PackBegin(&pc, out.atlas.data(), w, h, 0, 2, nullptr)) break;
        const int n = stbtt_PackFontRangesGatherRects(&pc, &info, &range, 1, rects.data());
        stbtt_PackFontRangesPackRects(&pc, rects.data(), n);
        // Gives 0 when a glyph found no room, which sends the loop on to the next size.
        ok = stbtt_PackFontRangesRenderIntoRects(&pc, &info, &range, 1, rects.data()) != 0;
        stbtt_PackEnd(&pc);
        out.atlasWidth = w;
        out.atlasHeight = h;
    }
    // Comes before the fit test, so a font that tripped an assertion is refused even when its
    // glyphs were all drawn.
    if (stbAsserted) {
        out = BakedFont();
        why = "stb_truetype found it inconsistent while drawing its glyphs";
        return false;
    }
    if (!ok) {
        out = BakedFont();
        why = "its glyphs do not fit a 4096 pixel atlas";
        return false;
    }
    // The scale maps ascent minus descent to bakeSize: 800 and -200 at 64 pixels give 0.064, so an
    // ascent of 51.2 and a descent of -12.8.
    const float scale = stbtt_ScaleForPixelHeight(&info, bakeSize);
    int ascent, descent, lineGap;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    out.ascent = static_cast<float>(ascent) * scale;
    out.descent = static_cast<float>(descent) * scale;
    out.lineGap = static_cast<float>(lineGap) * scale;
    std::vector<size_t> order(cps.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indices and not the code points themselves, because packed[] is in the caller's order.
    // The result must ascend, since Font::glyph() searches it by halves.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return cps[a] < cps[b]; });
    for (size_t i : order) {
        const stbtt_packedchar& p = packed[i];
        out.codepoints.push_back(static_cast<uint32_t>(cps[i]));
        auto f = [](unsigned short v) { return static_cast<float>(v); };
        out.glyphs.push_back(
            {f(p.x0), f(p.y0), f(p.x1), f(p.y1), p.xoff, p.yoff, p.xoff2, p.yoff2, p.xadvance});
    }
    return true;
}

} // namespace engine::assets::detail
