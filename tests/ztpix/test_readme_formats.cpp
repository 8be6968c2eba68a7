// The table "Pixel formats" of README.md against the library:
// - every single-buffer surface puts its planes at the table's offsets and
//   strides (also with forceStepValue), and the unpadded layout is
//   ztSurfaceCalculateBufferSize's;
// - an image laid out as the table says (sample size, memory order of the
//   samples, chroma subsampling) reads back, through a 1:1 blit into
//   RGBA8888, as the colours written; the formats no operation reads (RGBP10,
//   RGBP12, 44 to 49) are checked the other way round where the compiled
//   blits write them, and against the library's own format description;
// - the X bits the table names are written as ones.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/zt_z2i_class.h"
#include "device/zt_z2i_pixel.h"
#include "zt_z2i_types.h"
#include "ztruntime.h"

namespace {

// ---------------------------------------------------------------------------
// The table as README.md has it

struct Row {
    // Stays -1 until readmeRows fills it from the first cell. The seven strings hold the other
    // cells in the table's column order: name, sample size, memory order, chroma, offsets, offsets
    // under forceStepValue, strides.
    int value = -1;
    std::string name, sample, memory, chroma, offsets, forced, strides;
};

// Strips leading and trailing whitespace. The unsigned char cast keeps isspace defined for bytes
// above 127. An all-space string gives an empty one, because e stops at b.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Returns every field between separators, trimmed, empty ones included. "a;;b" gives three fields,
// and a string without sep gives one, so an empty input still yields one empty field.
std::vector<std::string> split(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        // With no separator left, the rest of the string is taken; otherwise the at - start
        // characters before it.
        out.push_back(trim(s.substr(start, at == std::string::npos ? std::string::npos : at - start)));
        if (at == std::string::npos) return out;
        start = at + sep.size();
    }
}

// The rows of the first table after the heading "## Pixel formats".
std::vector<Row> readmeRows() {
    // If the file cannot be opened, getline fails at once and no rows come back; the tests'
    // row-count assertions then report it.
    std::ifstream in(ZTPIX_README_PATH);
    std::string line;
    bool inSection = false, inTable = false;
    std::vector<Row> rows;
    while (std::getline(in, line)) {
        // Once inside the section, any level-2 heading ends the parse; before it, headings only
        // decide whether the section begins. "### " lines do not match the "## " prefix, so
        // subheadings are read as ordinary lines.
        if (line.rfind("## ", 0) == 0) {
            if (inSection) break;
            inSection = line == "## Pixel formats";
            continue;
        }
        if (!inSection) continue;
        // A non-table line after table rows ends the parse, so only the first table of the section
        // is read; lines before the table are skipped.
        if (line.rfind("|", 0) != 0) {
            if (inTable) break;
            continue;
        }
        inTable = true;
        // Cuts the first and last characters, the outer pipes, before splitting into cells.
        std::vector<std::string> cells = split(line.substr(1, line.size() - 2), "|");
        // Header and separator rows are skipped because their first cell does not start with a
        // digit; rows with other than eight cells are skipped too.
        if (cells.size() != 8 || cells[0].empty() || !std::isdigit(static_cast<unsigned char>(cells[0][0]))) continue;
        Row r;
        r.value = std::stoi(cells[0]);
        r.name = cells[1];
        r.sample = cells[2];
        r.memory = cells[3];
        r.chroma = cells[4];
        r.offsets = cells[5];
        r.forced = cells[6];
        r.strides = cells[7];
        rows.push_back(r);
    }
    return rows;
}

// "0", "4W", "W/4", "5WH/4", "17WH/16": a coefficient, W and H factors and a
// divisor, evaluated exactly (the test's sizes are whole multiples).
bool evaluate(const std::string& e, int64_t W, int64_t H, int64_t& out) {
    // Reads an optional leading integer, then any run of W and H factors, then an optional
    // "/divisor". With W = H = 8, "5WH/4" gives v = 5, then 5*8*8 = 320, then 320/4 = 80.
    size_t i = 0;
    int64_t v = 1;
    bool any = false;
    if (i < e.size() && std::isdigit(static_cast<unsigned char>(e[i]))) {
        size_t used = 0;
        v = std::stoll(e.substr(i), &used);
        i += used;
        any = true;
    }
    while (i < e.size() && (e[i] == 'W' || e[i] == 'H')) {
        v *= e[i] == 'W' ? W : H;
        ++i;
        any = true;
    }
    if (i < e.size() && e[i] == '/') {
        size_t used = 0;
        // std::stoll throws, rather than the function returning false, when no digits follow the
        // slash.
        const int64_t d = std::stoll(e.substr(i + 1), &used);
        // Rejects division by zero and any inexact quotient, so a size that is not a whole
        // multiple fails the parse instead of truncating: "W/4" with W = 6 returns false.
        if (d == 0 || v % d != 0) return false;
        v /= d;
        i += 1 + used;
    }
    out = v;
    // At least a number or a factor is needed, and the whole string must be used: "0" gives 0,
    // while "", "X" or "4W+1" fail.
    return any && i == e.size();
}

// ---------------------------------------------------------------------------
// A format as the row describes it

struct Component {
    std::string name;  // R, G, B, A, X, Y, Y0, Y1, U, V
    // Only Word samples take these from the table. Bytes and Deep components keep the defaults,
    // and bitsOf chooses their width.
    int lo = 0, bits = 8;  // bit field of a word
};

// Pixel is one unit per pixel. Pair is one unit per two horizontal pixels, for planes holding Y0.
// ChromaBlock is one unit per cw x ch block, for planes holding U or V and no luma.
enum class Repeat { Pixel, Pair, ChromaBlock };

// Offsets and stride are in bytes, evaluated from the row for the image size given to parseFormat;
// unitBytes is the size of one unit.
struct Plane {
    std::vector<Component> comps;
    Repeat repeat = Repeat::Pixel;
    int64_t offset = 0, forcedOffset = 0, stride = 0;
    // The word size for Word samples, 2 bytes per component for Deep samples, and 1 byte per
    // component for Bytes.
    int unitBytes = 0;
};

struct Format {
    int value;
    std::string name;
    enum class Sample { Bytes, Word, Deep } sample;
    int wordBytes = 0;        // Word: 2 or 4
    int depth = 8, lowBit = 0;  // Deep: value bits and their lowest bit in the 16-bit sample
    int cw = 1, ch = 1;       // chroma block
    std::vector<Plane> planes;
    bool yuv = false, grey = false;
};

// Fills f from a row for a W x H image and returns "" on success, or a message saying what could
// not be read. f must be freshly constructed: 4:2:2, 4:4:0 and 4:1:1 set only one block dimension,
// and planes are appended.
std::string parseFormat(const Row& r, int64_t W, int64_t H, Format& f) {
    f.value = r.value;
    f.name = r.name;
    // "8" means one byte per component, each component its own byte in memory order.
    if (r.sample == "8") {
        f.sample = Format::Sample::Bytes;
    } else if (r.sample == "16-bit word" || r.sample == "32-bit word") {
        f.sample = Format::Sample::Word;
        // The first character picks 2 bytes for "16-bit word" and 4 for "32-bit word".
        f.wordBytes = r.sample[0] == '1' ? 2 : 4;
    } else {
        int hi = 0;
        // "10 of 16 (bits 6-15)" gives depth 10, lowBit 6 and hi 15. The check 15 - 6 + 1 = 10
        // makes the bit range agree with the depth and stay inside the 16-bit sample.
        if (std::sscanf(r.sample.c_str(), "%d of 16 (bits %d-%d)", &f.depth, &f.lowBit, &hi) != 3 ||
            hi - f.lowBit + 1 != f.depth || hi > 15)
            return "bad sample '" + r.sample + "'";
        f.sample = Format::Sample::Deep;
    }
    // Maps the chroma cell to the block width cw and height ch: 4:2:0 is 2x2, 4:2:2 is 2x1, 4:4:0
    // is 1x2, 4:1:1 is 4x1, 4:1:0 is 4x4.
    if (r.chroma == "none" || r.chroma == "4:4:4") {
        f.cw = f.ch = 1;
    } else if (r.chroma == "4:2:0") {
        f.cw = f.ch = 2;
    } else if (r.chroma == "4:2:2") {
        f.cw = 2;
    } else if (r.chroma == "4:4:0") {
        f.ch = 2;
    } else if (r.chroma == "4:1:1") {
        f.cw = 4;
    } else if (r.chroma == "4:1:0") {
        f.cw = f.ch = 4;
    } else {
        return "bad chroma '" + r.chroma + "'";
    }
    // Planes are separated by ';' in each of the four columns, which must give the same count.
    const std::vector<std::string> planes = split(r.memory, ";"), offsets = split(r.offsets, ";"),
                                   forced = split(r.forced, ";"), strides = split(r.strides, ";");
    if (offsets.size() != planes.size() || forced.size() != planes.size() || strides.size() != planes.size())
        return "plane counts differ between memory, offsets and strides";
    for (size_t p = 0; p < planes.size(); ++p) {
        Plane pl;
        if (!evaluate(offsets[p], W, H, pl.offset) || !evaluate(forced[p], W, H, pl.forcedOffset) ||
            !evaluate(strides[p], W, H, pl.stride))
            return "bad expression in plane " + std::to_string(p);
        bool luma = false, chroma = false;
        // Components within a plane are separated by ','.
        for (const std::string& c : split(planes[p], ",")) {
            Component comp;
            char name[4] = {};
            int lo = -1, hi = -1;
            // %3s reads up to three characters into name[4], which stays null-terminated. "R
            // 11-15" gives n = 3, "A 15" gives n = 2, and a bare "Y" gives n = 1.
            const int n = std::sscanf(c.c_str(), "%3s %d-%d", name, &lo, &hi);
            comp.name = name;
            if (f.sample == Format::Sample::Word) {
                if (n < 2) return "field without bits: '" + c + "'";
                comp.lo = lo;
                // A field given by a single bit position is one bit wide.
                comp.bits = n == 3 ? hi - lo + 1 : 1;
            } else if (n != 1) {
                return "bits outside a word: '" + c + "'";
            }
            if (comp.name == "Y" || comp.name == "Y0" || comp.name == "Y1") luma = true;
            if (comp.name == "U" || comp.name == "V") chroma = true, f.yuv = true;
            // Y0 marks a packed pair: one unit carries two pixels' luma and one set of chroma.
            if (comp.name == "Y0") pl.repeat = Repeat::Pair;
            pl.comps.push_back(comp);
        }
        // A plane with both luma and chroma, as in packed pairs, keeps its Pixel or Pair repeat;
        // only a luma-free plane is subsampled by the block.
        if (chroma && !luma) pl.repeat = Repeat::ChromaBlock;
        const int n = static_cast<int>(pl.comps.size());
        // For example, a Bytes plane "Y0,U,Y1,V" has 4-byte units covering two pixels, and a Deep
        // plane "Y" has 2-byte units.
        pl.unitBytes = f.sample == Format::Sample::Word ? f.wordBytes : (f.sample == Format::Sample::Deep ? 2 * n : n);
        f.planes.push_back(pl);
    }
    // Grey means a single plane that holds only Y and has no U or V anywhere.
    f.grey = !f.yuv && f.planes.size() == 1 && f.planes[0].comps.size() == 1 && f.planes[0].comps[0].name == "Y";
    return "";
}

// ---------------------------------------------------------------------------
// Test images

// The stored value of component `name` of pixel (x, y), `bits` wide. Chroma
// depends on the chroma block only.
uint32_t storedValue(const Format& f, const std::string& name, int x, int y, int bits) {
    // The 32-bit case avoids shifting by the full width, which is undefined for uint32_t.
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
    // Padding is always all ones, matching what PaddingBitsAreWrittenAsOnes expects the library to
    // write.
    if (name == "X") return mask;
    if (f.yuv || f.grey) {
        // 8-bit values, placed in the top bits of deeper samples, so that the
        // 8-bit reference conversion is exact.
        const int bx = x / f.cw, by = y / f.ch;
        uint32_t v8 = 0;
        // Y lies in 30..229, U in 70..179 and V in 71..180, inside the limited range, so the
        // reference conversion seldom clamps.
        if (name == "Y" || name == "Y0" || name == "Y1") v8 = 30 + (23 * x + 41 * y) % 200;
        if (name == "U") v8 = 70 + (31 * bx + 17 * by) % 110;
        if (name == "V") v8 = 180 - (13 * bx + 43 * by) % 110;
        // For a 10-bit sample, v8 << 2 puts v8 in the top 8 bits, and to8 in expected gets v8 back
        // exactly.
        return bits > 8 ? v8 << (bits - 8) : v8;
    }
    uint32_t v = 0;
    // RGB values are linear ramps cut by the mask, so narrow fields wrap: R at (1,0) in 5 bits is
    // 77 & 31 = 13.
    if (name == "R") v = 37 * x + 11 * y + 40;
    if (name == "G") v = 13 * x + 53 * y + 90;
    if (name == "B") v = 71 * x + 29 * y + 150;
    if (name == "A") v = 5 * x + 17 * y + 201;
    return v & mask;
}

// Word components use their field width; every Deep component uses the row's depth; Bytes
// components are 8 bits.
int bitsOf(const Format& f, const Component& c) {
    if (f.sample == Format::Sample::Word) return c.bits;
    return f.sample == Format::Sample::Deep ? f.depth : 8;
}

// The image of f laid out in `bytes` bytes with the given plane offsets.
std::vector<uint8_t> encode(const Format& f, int W, int H, bool forced, size_t bytes) {
    // Zeroed, so row padding and bytes outside the planes read as 0.
    std::vector<uint8_t> buf(bytes, 0);
    for (const Plane& pl : f.planes) {
        const int64_t base = forced ? pl.forcedOffset : pl.offset;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // The pixel that owns the unit holding (x, y) writes it.
                int64_t row = y, unit = x;
                // Only even x writes a pair unit, at x/2, and takes Y1 from pixel x + 1 below; the
                // test widths 8 and 12 are even.
                if (pl.repeat == Repeat::Pair) {
                    if (x % 2) continue;
                    unit = x / 2;
                } else if (pl.repeat == Repeat::ChromaBlock) {
                    // Only the top-left pixel of a block writes its unit. In 4:2:0, pixel (4,2)
                    // writes unit 2 of chroma row 1.
                    if (x % f.cw || y % f.ch) continue;
                    unit = x / f.cw;
                    row = y / f.ch;
                }
                // For a ChromaBlock plane the stride is that of the subsampled rows.
                uint8_t* p = buf.data() + base + row * pl.stride + unit * pl.unitBytes;
                if (f.sample == Format::Sample::Word) {
                    uint32_t word = 0;
                    // Each field is shifted to its lowest bit and ORed into the word, which is
                    // then stored little-endian, whatever the host's byte order.
                    for (const Component& c : pl.comps) word |= storedValue(f, c.name, x, y, c.bits) << c.lo;
                    for (int b = 0; b < f.wordBytes; ++b) p[b] = static_cast<uint8_t>(word >> (8 * b));
                    continue;
                }
                for (size_t k = 0; k < pl.comps.size(); ++k) {
                    const Component& c = pl.comps[k];
                    // The Y1 sample of a pair is the luma of the right-hand pixel.
                    const int px = c.name == "Y1" ? x + 1 : x;
                    // For Bytes, component k is byte k of the unit. For Deep, it is the k-th
                    // 16-bit little-endian sample, with the value shifted up to lowBit.
                    const uint32_t v = storedValue(f, c.name, px, y, bitsOf(f, c));
                    if (f.sample == Format::Sample::Bytes) {
                        p[k] = static_cast<uint8_t>(v);
                    } else {
                        const uint32_t s = v << f.lowBit;
                        p[2 * k] = static_cast<uint8_t>(s);
                        p[2 * k + 1] = static_cast<uint8_t>(s >> 8);
                    }
                }
            }
    }
    return buf;
}

struct Rgba {
    int r, g, b, a;
};

// Rounds to the nearest integer and clamps to 0..255.
int clamp8(double v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(std::lround(v))); }

// What pixel (x, y) of the image must read as in RGBA8888: colour fields
// left-aligned and cut to 8 bits, alpha scaled, YUV by BT.601 limited range,
// grey as it is.
Rgba expected(const Format& f, int x, int y) {
    // Slots are R, G, B, A in that order. An alpha width of 0 means the format has no alpha, which
    // reads as 255.
    uint32_t v[4] = {0, 0, 0, 0};
    int bits[4] = {8, 8, 8, 0};
    const char* names[4] = {"R", "G", "B", "A"};
    // For YUV and grey formats, the first three slots hold Y, U and V.
    if (f.yuv || f.grey) names[0] = "Y", names[1] = "U", names[2] = "V";
    for (const Plane& pl : f.planes)
        for (const Component& c : pl.comps)
            for (int k = 0; k < 4; ++k)
                if (c.name == names[k] || (k == 0 && (c.name == "Y0" || c.name == "Y1"))) {
                    bits[k] = bitsOf(f, c);
                    v[k] = storedValue(f, names[k], x, y, bits[k]);
                }
    // Wider fields drop their low bits and narrower ones shift left without replicating: a 5-bit
    // 13 becomes 104, a 10-bit 514 becomes 128.
    const auto to8 = [](uint32_t value, int b) { return b >= 8 ? static_cast<int>(value >> (b - 8)) : static_cast<int>(value << (8 - b)); };
    if (f.grey) {
        const int g = to8(v[0], bits[0]);
        return {g, g, g, 255};
    }
    if (f.yuv) {
        // BT.601 limited-range conversion on the 8-bit values, the same formulas
        // DeepFormatsAreWrittenAsTheTableSays uses in the other direction.
        const double Y = to8(v[0], bits[0]) - 16.0, U = to8(v[1], bits[1]) - 128.0, V = to8(v[2], bits[2]) - 128.0;
        return {clamp8(1.164 * Y + 1.596 * V), clamp8(1.164 * Y - 0.392 * U - 0.813 * V), clamp8(1.164 * Y + 2.017 * U),
                255};
    }
    int a = 255;
    // One-bit alpha is either 0 or 255.
    if (bits[3] == 1) a = v[3] ? 255 : 0;
    // Wider alpha is scaled to full range: a 4-bit 15 gives 255, a 4-bit 6 gives 6*255/15 = 102,
    // truncated.
    if (bits[3] > 1) a = static_cast<int>(v[3] * 255u / ((1u << bits[3]) - 1u));
    return {to8(v[0], bits[0]), to8(v[1], bits[1]), to8(v[2], bits[2]), a};
}

// Bytes the planes of f take: the end of the last row of the furthest plane.
size_t extent(const Format& f, int H, bool forced) {
    int64_t end = 0;
    for (const Plane& pl : f.planes) {
        // A chroma-block plane has H / ch rows: with 4:2:0 and H = 8, four.
        const int64_t rows = pl.repeat == Repeat::ChromaBlock ? H / f.ch : H;
        // Counts full strides for the last row, so the extent is the table's end only as far as
        // the strides cover the rows.
        const int64_t e = (forced ? pl.forcedOffset : pl.offset) + rows * pl.stride;
        if (e > end) end = e;
    }
    return static_cast<size_t>(end);
}

struct DeviceBuffer {
    void* p = nullptr;
    // EXPECT rather than ASSERT, since gtest's fatal assertions need a void function; a failed
    // allocation is reported and the test continues.
    explicit DeviceBuffer(size_t n) { EXPECT_EQ(ztMalloc(&p, n), ztSuccess); }
    ~DeviceBuffer() { ztFree(p); }
};

ztg2dSurface_t singleBuffer(ztg2dFormat format, int W, int H, void* buffer, bool forced) {
    // Zero-initialised, so every field not set below is 0.
    ztg2dSurfResourceDesc d = {};
    d.resType = ztResTypeQFSurfWithBuffer;
    d.width = static_cast<uint32_t>(W);
    d.height = static_cast<uint32_t>(H);
    d.format = format;
    d.tiling = ztg2dTilingLinear;
    d.buffer = buffer;
    d.size = 0;  // not given: the buffer is as large as the table says
    // 1 selects the layout of the table's "forced" offsets column, which the tests compare
    // against.
    d.forceStepValue = forced ? 1 : 0;
    ztg2dSurface_t s = nullptr;
    // A failure is reported here and nullptr returned, which callers may check with ASSERT_NE.
    EXPECT_EQ(ztSurfaceCreate(&s, &d), ztSuccess);
    return s;
}

// A 1:1 blit of a whole W x H image, nearest filter, no blend.
ztg2dSurfFilterBlitParamDesc wholeImage(int W, int H) {
    ztg2dSurfFilterBlitParamDesc p = {};
    // Corners are inclusive, hence W - 1 and H - 1.
    p.srcRectangle = {{0, 0}, {W - 1, H - 1}};
    p.dstRectangle = p.srcRectangle;
    p.dstSubRectangle = p.srcRectangle;
    p.blend = ztg2dBlendNone;
    p.filterType = FILTER_BLIT_NEAREST;
    return p;
}

// The public names by value, so that the table's names are checked against
// the header's enumerators.
#define ZT_NAME(n) {ztg2dFormat##n, #n}
// Must list the 52 formats in the table's row order, since ListsEveryFormatByItsPublicName
// compares them by position.
const struct {
    ztg2dFormat value;
    const char* name;
} kNames[] = {
    ZT_NAME(RGBA8888),     ZT_NAME(R5G5B5A1),    ZT_NAME(RGBA4444),     ZT_NAME(BGR565),    ZT_NAME(BGRA8888),
    ZT_NAME(BGRX8888),     ZT_NAME(B10G10R10A2), ZT_NAME(B5G5R5A1),     ZT_NAME(B5G5R5X1),  ZT_NAME(BGRA4444),
    ZT_NAME(BGRX4444),     ZT_NAME(RGB565),      ZT_NAME(ABGR8888),     ZT_NAME(A1B5G5R5),  ZT_NAME(ABGR4444),
    ZT_NAME(ARGB8888),     ZT_NAME(A1R5G5B5),    ZT_NAME(ARGB4444),     ZT_NAME(RGB888),    ZT_NAME(BGR888),
    ZT_NAME(BGR888Planar), ZT_NAME(RGB888Planar), ZT_NAME(RGBP10),      ZT_NAME(RGBP12),    ZT_NAME(YUV444P),
    ZT_NAME(YUV411P),      ZT_NAME(YUV410P),     ZT_NAME(YUV410VP),     ZT_NAME(YUV400),    ZT_NAME(YUV16),
    ZT_NAME(YVU16),        ZT_NAME(YU16),        ZT_NAME(YV16),         ZT_NAME(YUYV),      ZT_NAME(UYVY),
    ZT_NAME(YV12),         ZT_NAME(I420),        ZT_NAME(NV12),         ZT_NAME(NV21),      ZT_NAME(NV16),
    ZT_NAME(NV61),         ZT_NAME(P010MSB),     ZT_NAME(P010LSB),      ZT_NAME(I010),      ZT_NAME(YUV444P10),
    ZT_NAME(YUV422P10),    ZT_NAME(YUV444P12),   ZT_NAME(NV12P12),      ZT_NAME(YUV420P12), ZT_NAME(YUV422P12),
    ZT_NAME(GRAY8),        ZT_NAME(GRAY10),
};
#undef ZT_NAME

TEST(ReadmeFormatTable, ListsEveryFormatByItsPublicName) {
    const std::vector<Row> rows = readmeRows();
    // Both the row count and, below, each row's value and name must match kNames position by
    // position.
    ASSERT_EQ(rows.size(), sizeof(kNames) / sizeof(kNames[0])) << "rows of the table in " << ZTPIX_README_PATH;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].value, static_cast<int>(kNames[i].value));
        EXPECT_EQ(rows[i].name, kNames[i].name) << "value " << rows[i].value;
    }
}

// Both widths are multiples of 4 and both heights multiples of 4, so every chroma block and
// divisor divides evenly. 12x4 also has W != H, so a W/H swap in the table would show.
const int kSizes[][2] = {{8, 8}, {12, 4}};

// A surface of the format over a buffer that the table's layout fills.
TEST(ReadmeFormatTable, SingleBufferPlanesLieWhereTheTableSays) {
    const std::vector<Row> rows = readmeRows();
    // The count of kNames.
    ASSERT_EQ(rows.size(), 52u);
    for (const Row& row : rows) {
        for (const auto& size : kSizes) {
            const int W = size[0], H = size[1];
            Format f;
            ASSERT_EQ(parseFormat(row, W, H, f), "") << row.name;
            const ztg2dFormat format = static_cast<ztg2dFormat>(row.value);
            uint32_t tight = 0;
            // The unpadded layout's extent must equal the library's buffer size for the linear
            // tiling.
            ASSERT_EQ(ztSurfaceCalculateBufferSize(W, H, format, ztg2dTilingLinear, &tight, nullptr), ztSuccess);
            EXPECT_EQ(tight, extent(f, H, false)) << row.name << " " << W << "x" << H;
            for (const bool forced : {false, true}) {
                SCOPED_TRACE(testing::Message() << row.name << " " << W << "x" << H << (forced ? " forceStepValue" : ""));
                // Sized to the layout in use; the forced layout may need more bytes.
                DeviceBuffer buffer(extent(f, H, forced));
                ztg2dSurface_t s = singleBuffer(format, W, H, buffer.p, forced);
                ASSERT_NE(s, nullptr);
                for (size_t p = 0; p < f.planes.size(); ++p) {
                    // The plane's start relative to the buffer, compared with the table's offset
                    // column or its forced column.
                    const int64_t offset = static_cast<uint8_t*>(s->buffer(static_cast<int>(p))) -
                                           static_cast<uint8_t*>(buffer.p);
                    EXPECT_EQ(offset, forced ? f.planes[p].forcedOffset : f.planes[p].offset) << "plane " << p;
                    EXPECT_EQ(s->stride(static_cast<int>(p)), f.planes[p].stride) << "plane " << p;
                }
                // Destroyed for each size and layout, since a new surface is created on each
                // iteration.
                ztSurfaceDestroy(s);
            }
        }
    }
}

// The generic samplers do not read the 10- and 12-bit planar RGB and YUV
// formats; every other format is read back.
TEST(ReadmeFormatTable, ImagesLaidOutAsTheTableSaysReadBack) {
    const std::vector<Row> rows = readmeRows();
    ASSERT_EQ(rows.size(), 52u);
    int checked = 0;
    for (const Row& row : rows) {
        // Skips the formats isDeepFormat selects: eight, as the DeepFormats test counts, which
        // leaves the 44 checked here.
        if (ztg2d::pixel::isDeepFormat(row.value)) continue;
        for (const auto& size : kSizes) {
            const int W = size[0], H = size[1];
            Format f;
            ASSERT_EQ(parseFormat(row, W, H, f), "") << row.name;
            const ztg2dFormat format = static_cast<ztg2dFormat>(row.value);
            for (const bool forced : {false, true}) {
                SCOPED_TRACE(testing::Message() << row.name << " " << W << "x" << H << (forced ? " forceStepValue" : ""));
                const size_t bytes = extent(f, H, forced);
                const std::vector<uint8_t> image = encode(f, W, H, forced, bytes);
                // 4 bytes per RGBA8888 pixel; the destination is never forced.
                DeviceBuffer src(bytes), dst(static_cast<size_t>(W) * H * 4);
                ASSERT_EQ(ztMemcpy(src.p, image.data(), bytes, ztMemcpyHostToDevice), ztSuccess);
                // Zeroed, so pixels the blit does not write read as 0 and show up as mismatches.
                ASSERT_EQ(ztMemset(dst.p, 0, static_cast<size_t>(W) * H * 4), ztSuccess);
                ztg2dSurface_t s = singleBuffer(format, W, H, src.p, forced);
                ztg2dSurface_t d = singleBuffer(ztg2dFormatRGBA8888, W, H, dst.p, false);
                ztg2dSurfFilterBlitParamDesc p = wholeImage(W, H);
                EXPECT_EQ(ztSurfaceFilterBlit(d, s, &p, nullptr), ztSuccess);
                std::vector<uint8_t> out(static_cast<size_t>(W) * H * 4);
                ASSERT_EQ(ztMemcpy(out.data(), dst.p, out.size(), ztMemcpyDeviceToHost), ztSuccess);
                ztSurfaceDestroy(s);
                ztSurfaceDestroy(d);

                // YUV passes through an integer conversion: a few levels of
                // rounding. Everything else must be exact.
                const int tolerance = f.yuv ? 3 : 0;
                // Stops after three mismatching pixels per image to keep the report short.
                int mismatches = 0;
                for (int y = 0; y < H && mismatches < 3; ++y)
                    for (int x = 0; x < W && mismatches < 3; ++x) {
                        const Rgba e = expected(f, x, y);
                        const uint8_t* o = &out[(static_cast<size_t>(y) * W + x) * 4];
                        const int got[4] = {o[0], o[1], o[2], o[3]}, want[4] = {e.r, e.g, e.b, e.a};
                        for (int k = 0; k < 4; ++k)
                            if (std::abs(got[k] - want[k]) > tolerance) {
                                ADD_FAILURE() << "pixel " << x << "," << y << " channel " << "RGBA"[k] << ": read "
                                              << got[k] << ", table says " << want[k];
                                ++mismatches;
                                // One failure per pixel, even if several channels differ.
                                break;
                            }
                    }
            }
        }
        // Counts formats, not images: each format is read in two sizes and two layouts.
        ++checked;
    }
    EXPECT_EQ(checked, 44);
}

// The formats no operation reads, the other way round: the compiled blits
// from RGBA8888 write RGBP10, RGBP12, YUV444P10, YUV422P10 and YUV444P12
// where the table says, and leave NV12P12, YUV420P12 and YUV422P12 alone.
TEST(ReadmeFormatTable, DeepFormatsAreWrittenAsTheTableSays) {
    // 8x8 is a whole number of 2x2 source blocks and fits the chroma blocks of every deep format.
    const int W = 8, H = 8;
    // Source colours constant over 2 x 2 blocks (so that no chroma average
    // mixes colours) and different from block to block.
    std::vector<uint8_t> rgba(static_cast<size_t>(W) * H * 4);
    // Channel values lie in 40..209, which keeps the YUV round trip away from clamping; alpha is
    // always 255.
    const auto colour = [](int x, int y, int k) {
        const int bx = x / 2, by = y / 2;
        const int c[3] = {40 + (37 * bx + 11 * by) % 170, 40 + (13 * bx + 53 * by) % 170, 40 + (71 * bx + 29 * by) % 170};
        return k < 3 ? c[k] : 255;
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int k = 0; k < 4; ++k) rgba[(static_cast<size_t>(y) * W + x) * 4 + k] = static_cast<uint8_t>(colour(x, y, k));
    DeviceBuffer src(rgba.size());
    ASSERT_EQ(ztMemcpy(src.p, rgba.data(), rgba.size(), ztMemcpyHostToDevice), ztSuccess);
    // One source surface serves every deep format and is destroyed after the loop.
    ztg2dSurface_t s = singleBuffer(ztg2dFormatRGBA8888, W, H, src.p, false);

    int checked = 0;
    for (const Row& row : readmeRows()) {
        if (!ztg2d::pixel::isDeepFormat(row.value)) continue;
        SCOPED_TRACE(row.name);
        Format f;
        ASSERT_EQ(parseFormat(row, W, H, f), "");
        // Every format isDeepFormat selects must use 16-bit samples in the table.
        ASSERT_EQ(f.sample, Format::Sample::Deep);
        const size_t bytes = extent(f, H, false);
        DeviceBuffer dst(bytes);
        // Zeroed so that a destination the blit leaves alone can be recognised.
        ASSERT_EQ(ztMemset(dst.p, 0, bytes), ztSuccess);
        ztg2dSurface_t d = singleBuffer(static_cast<ztg2dFormat>(row.value), W, H, dst.p, false);
        ztg2dSurfFilterBlitParamDesc p = wholeImage(W, H);
        EXPECT_EQ(ztSurfaceFilterBlit(d, s, &p, nullptr), ztSuccess);
        ztSurfaceDestroy(d);
        std::vector<uint8_t> out(bytes);
        ASSERT_EQ(ztMemcpy(out.data(), dst.p, bytes, ztMemcpyDeviceToHost), ztSuccess);
        ++checked;
        // Relies on enumerator order: formats up to YUV444P12 must be written; the later ones
        // (NV12P12, YUV420P12, YUV422P12) must be left all zero.
        const bool written = row.value <= ztg2dFormatYUV444P12;
        if (!written) {
            EXPECT_EQ(out, std::vector<uint8_t>(bytes, 0)) << "left unchanged";
            continue;
        }
        // Every sample of the table's layout, as an 8-bit value.
        const auto sample8 = [&](const std::string& name, int x, int y) {
            // Takes the first plane holding the named component; chroma planes are indexed by the
            // block containing (x, y).
            for (const Plane& pl : f.planes)
                for (size_t k = 0; k < pl.comps.size(); ++k) {
                    if (pl.comps[k].name != name) continue;
                    const bool chroma = pl.repeat == Repeat::ChromaBlock;
                    const int64_t row8 = chroma ? y / f.ch : y, unit = chroma ? x / f.cw : x;
                    // 2 * k selects the k-th 16-bit sample of the unit.
                    const uint8_t* at = out.data() + pl.offset + row8 * pl.stride + unit * pl.unitBytes + 2 * k;
                    const uint32_t v = static_cast<uint32_t>(at[0] | at[1] << 8);
                    // Bits above the value's range must be zero; bits below lowBit are ignored by
                    // the mask below.
                    EXPECT_EQ(v >> (f.lowBit + f.depth), 0u) << name << " sample beyond its bits at " << x << "," << y;
                    // Divides by 2^(depth-8) to the 8-bit scale, keeping the fraction: a 10-bit
                    // 514 gives 128.5.
                    return static_cast<double>((v >> f.lowBit) & ((1u << f.depth) - 1u)) / (1 << (f.depth - 8));
                }
            ADD_FAILURE() << "no sample " << name;
            return 0.0;
        };
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                int got[3];
                if (f.yuv) {
                    // Converts the written YUV back to RGB with the reference formulas, so chroma
                    // errors show as colour differences.
                    const double Y = sample8("Y", x, y) - 16, U = sample8("U", x, y) - 128, V = sample8("V", x, y) - 128;
                    got[0] = clamp8(1.164 * Y + 1.596 * V);
                    got[1] = clamp8(1.164 * Y - 0.392 * U - 0.813 * V);
                    got[2] = clamp8(1.164 * Y + 2.017 * U);
                } else {
                    // RGB samples are truncated to integers and compared exactly.
                    for (int k = 0; k < 3; ++k) got[k] = static_cast<int>(sample8(std::string(1, "RGB"[k]), x, y));
                }
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(got[k], colour(x, y, k), f.yuv ? 3 : 0)
                        << "pixel " << x << "," << y << " channel " << "RGB"[k];
            }
    }
    ztSurfaceDestroy(s);
    // One per deep format, both the written and the untouched ones.
    EXPECT_EQ(checked, 8);
}

// The table agrees with the description of every format the kernels address
// samples by: which plane holds each component, where in its unit, the
// bit fields of packed words, the chroma block and the sample depth.
TEST(ReadmeFormatTable, AgreesWithTheLibrarysFormatDescriptions) {
    using ztg2d::pixel::FormatDesc;
    using ztg2d::pixel::Kind;
    for (const Row& row : readmeRows()) {
        SCOPED_TRACE(row.name);
        Format f;
        // 8x8 keeps every offset expression exact for all the table's chroma shapes.
        ASSERT_EQ(parseFormat(row, 8, 8, f), "");
        const FormatDesc& d = *ztg2d::pixel::formatDesc(row.value);
        // The table's block shape must match the one the layout enumerator indexes: index 1 is
        // 2x2, index 4 is 4x1.
        const int shapes[][2] = {{1, 1}, {2, 2}, {2, 1}, {1, 2}, {4, 1}, {4, 4}};  // by pixel::Layout
        EXPECT_EQ(f.cw, shapes[static_cast<int>(d.layout)][0]);
        EXPECT_EQ(f.ch, shapes[static_cast<int>(d.layout)][1]);
        // A packed format has a single plane, and its description gives a shift and width per R,
        // G, B, A field.
        if (d.kind == Kind::Packed) {
            ASSERT_EQ(f.planes.size(), 1u);
            // The unit of the first component is compared below with the word size, or 4 for byte
            // formats.
            const int unit = d.comp[0].unit;
            const char* names[4] = {"R", "G", "B", "A"};
            uint32_t ones = 0;
            int listed = 0, fields = 0;
            // Counts the fields with non-zero width, so a field the description has but the table
            // lacks fails the comparison.
            for (const auto& field : d.field) fields += field.bits != 0;
            for (size_t k = 0; k < f.planes[0].comps.size(); ++k) {
                const Component& c = f.planes[0].comps[k];
                // Bytes of an 8-bit 32-bit word are fields of 8 bits.
                const int lo = f.sample == Format::Sample::Bytes ? 8 * static_cast<int>(k) : c.lo;
                const int bits = f.sample == Format::Sample::Bytes ? 8 : c.bits;
                if (c.name == "X") {
                    // The X field's mask in the word; a single-bit X at 15 adds 1 << 15, and the
                    // 32-bit case avoids a full-width shift.
                    ones |= ((bits == 32 ? 0u : (1u << bits)) - 1u) << lo;
                    continue;
                }
                // The index into field follows the R, G, B, A order of names.
                int i = 0;
                while (i < 4 && c.name != names[i]) ++i;
                ASSERT_LT(i, 4) << c.name;
                ++listed;
                EXPECT_EQ(d.field[i].shift, lo) << c.name;
                EXPECT_EQ(d.field[i].bits, bits) << c.name;
            }
            EXPECT_EQ(listed, fields);
            // The description's ones mask must be the union of the table's X fields, 0 when there
            // are none.
            EXPECT_EQ(d.ones, ones);
            EXPECT_EQ(f.sample == Format::Sample::Bytes ? 4 : f.wordBytes, unit);
            continue;
        }
        // R, G, B or Y, U, V: the plane and the position in the plane's unit.
        const char* names[3] = {"R", "G", "B"};
        if (f.yuv || f.grey) names[0] = "Y", names[1] = "U", names[2] = "V";
        for (int k = 0; k < (f.grey ? 1 : 3); ++k) {
            const ztg2d::pixel::Sample& sm = d.comp[k];
            int plane = -1, index = -1;
            for (size_t p = 0; p < f.planes.size(); ++p)
                for (size_t i = 0; i < f.planes[p].comps.size(); ++i) {
                    const std::string& n = f.planes[p].comps[i].name;
                    // The last match wins; Y0 counts as Y for packed pairs.
                    if (n == names[k] || (k == 0 && n == "Y0")) plane = static_cast<int>(p), index = static_cast<int>(i);
                }
            ASSERT_GE(plane, 0) << names[k];
            EXPECT_EQ(sm.plane, plane) << names[k];
            // Position in units of the table's samples: bytes of 8-bit
            // formats, 16-bit samples otherwise.
            const int position = f.sample == Format::Sample::Bytes ? sm.off * sm.unit + sm.byte : sm.off;
            EXPECT_EQ(position, index) << names[k];
        }
        // Deep formats must also agree on the sample depth with the pixel-format descriptor.
        if (f.sample == Format::Sample::Deep) {
            const ztg2d::PixFmtDescriptor& pd = ztg2d::pix_fmt_descriptors[row.value];
            EXPECT_EQ(pd.comp[0].depth, f.depth);
        }
    }
}

// The X bits and bytes the table names are written as ones.
TEST(ReadmeFormatTable, PaddingBitsAreWrittenAsOnes) {
    int checked = 0;
    for (const Row& row : readmeRows()) {
        // Only rows whose memory order names an X field or byte.
        if (row.memory.find('X') == std::string::npos) continue;
        const int W = 4, H = 2;
        Format f;
        ASSERT_EQ(parseFormat(row, W, H, f), "") << row.name;
        // Every such format is expected to be single-plane.
        ASSERT_EQ(f.planes.size(), 1u) << row.name;
        const size_t bytes = extent(f, H, false);
        DeviceBuffer buf(bytes);
        ASSERT_EQ(ztMemset(buf.p, 0, bytes), ztSuccess);
        ztg2dSurface_t s = singleBuffer(static_cast<ztg2dFormat>(row.value), W, H, buf.p, false);
        ztg2dSurfFillParamDesc fill = {};
        fill.dstRectangle = {{0, 0}, {W - 1, H - 1}};
        fill.blend = ztg2dBlendNone;
        // Any colour serves, since only the X bits are checked.
        fill.color.color = 0x12345678u;
        EXPECT_EQ(ztSurfaceFill(s, &fill, nullptr), ztSuccess);
        ztSurfaceDestroy(s);
        std::vector<uint8_t> out(bytes);
        ASSERT_EQ(ztMemcpy(out.data(), buf.p, bytes, ztMemcpyDeviceToHost), ztSuccess);
        const Plane& pl = f.planes[0];
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t* p = out.data() + y * pl.stride + x * pl.unitBytes;
                for (size_t k = 0; k < pl.comps.size(); ++k) {
                    const Component& c = pl.comps[k];
                    if (c.name != "X") continue;
                    // A Bytes X component is a whole byte, which must be 0xFF.
                    if (f.sample == Format::Sample::Bytes) {
                        EXPECT_EQ(p[k], 0xFF) << row.name << " pixel " << x << "," << y;
                    } else {
                        uint32_t word = 0;
                        // The unit is read little-endian, as encode writes it.
                        for (int b = 0; b < f.wordBytes; ++b) word |= static_cast<uint32_t>(p[b]) << (8 * b);
                        // All bits of the X field must be set, whatever the fill colour.
                        const uint32_t mask = ((1u << c.bits) - 1u) << c.lo;
                        EXPECT_EQ(word & mask, mask) << row.name << " pixel " << x << "," << y;
                    }
                }
            }
        ++checked;
    }
    EXPECT_EQ(checked, 3);  // BGRX8888, B5G5R5X1, BGRX4444
}

}  // namespace
