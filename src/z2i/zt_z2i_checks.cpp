// Rectangle and parameter checks shared by the surface operations: they
// correct what they can, log one warning per correction, and only the blit
// check can refuse a request.
#include <cstdint>

#include "host/zt_z2i_functions_internal.h"
#include "host/zt_z2i_log.h"
#include "common/zt_z2i_types_internal.h"

namespace ztg2d {
namespace imgutils {

namespace {

// Exclusive upper bounds of the accepted enum values. Each value is compared after a cast to
// uint32_t, so a negative value also reaches its limit and is replaced like a too-large one.
constexpr uint32_t kBlendLimit = 50;
constexpr uint32_t kRotationLimit = 4;
constexpr uint32_t kFilterLimit = 4;
constexpr uint32_t kColorStdLimit = 2;

// log2 of a format's chroma block; formats outside the table count as 1 x 1.
struct BlockShift {
    uint32_t w;
    uint32_t h;
};

BlockShift blockShift(ztg2dFormat format) {
    const PixFmtDescriptor* desc = get_pix_fmt_desc(static_cast<qfc_format_t>(format));
    if (desc == nullptr) return BlockShift{0, 0};
    // A descriptor with log2_chroma_w 1 and log2_chroma_h 1 gives a 2 x 2 block; one with both 0
    // gives a 1 x 1 block.
    return BlockShift{desc->log2_chroma_w, desc->log2_chroma_h};
}

// Keeps aligned coordinates in int32_t range: alignFirst(INT32_MAX, 2) reaches 2147483648 in 64
// bits and returns INT32_MAX.
int32_t saturate(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Gives a remainder in [0, m) for positive m, even for negative v: floorMod(-3, 4) is (-3 + 4) % 4
// = 1.
int64_t floorMod(int64_t v, int64_t m) { return ((v % m) + m) % m; }

// Moves a first coordinate forward onto the block grid.
int32_t alignFirst(int32_t v, int64_t block) {
    // With a block of 4, 5 has remainder 1 and moves to 8. With a block of 2, -3 moves to -2.
    const int64_t r = floorMod(v, block);
    return r == 0 ? v : saturate(static_cast<int64_t>(v) + (block - r));
}

// Moves a last coordinate back so that it ends a block.
int32_t alignLast(int32_t v, int64_t block) {
    // With a block of 4, 6 gives floorMod(7, 4) = 3 and becomes 3. 7 gives 0 and stays, since it
    // already ends the block 4..7.
    return saturate(static_cast<int64_t>(v) - floorMod(static_cast<int64_t>(v) + 1, block));
}

// size - 1 without signed overflow.
int32_t lastIndex(int32_t size) { return static_cast<int32_t>(static_cast<uint32_t>(size) - 1u); }

// Clamps the right or bottom edge of a rectangle into an image side.
void clampLast(int32_t* last, int32_t size, const char* message) {
    // The message takes the edge and the size as its two arguments. A size of 0 yields -1, which
    // leaves the rectangle inverted, so the blit check then refuses it.
    if (*last >= size) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, message, *last, size);
        *last = lastIndex(size);
    }
}

// Corners are inclusive: equal corners make a one-pixel rectangle, which is not inverted.
bool inverted(const ztg2dRectangle& r) { return r.rightDown.x < r.leftTop.x || r.rightDown.y < r.leftTop.y; }

// Only leftTop is tested, because a negative rightDown with a non-negative leftTop already makes
// the rectangle inverted.
bool negativeCorner(const ztg2dRectangle& r) { return r.leftTop.x < 0 || r.leftTop.y < 0; }

}  // namespace

// Intersects the two rectangles: (0,0)-(9,9) and (5,5)-(20,20) give (5,5)-(9,9). (0,0)-(3,3) and
// (5,5)-(9,9) give (5,5)-(3,3), which is replaced by the canonical empty rectangle.
ztg2dRectangle merge_rectangle(ztg2dRectangle rect1, ztg2dRectangle rect2) {
    ztg2dRectangle out{};
    out.leftTop.x = rect1.leftTop.x > rect2.leftTop.x ? rect1.leftTop.x : rect2.leftTop.x;
    out.leftTop.y = rect1.leftTop.y > rect2.leftTop.y ? rect1.leftTop.y : rect2.leftTop.y;
    out.rightDown.x = rect1.rightDown.x < rect2.rightDown.x ? rect1.rightDown.x : rect2.rightDown.x;
    out.rightDown.y = rect1.rightDown.y < rect2.rightDown.y ? rect1.rightDown.y : rect2.rightDown.y;
    if (inverted(out)) {
        // One canonical empty rectangle, inverted in both directions.
        out.leftTop.x = 0;
        out.leftTop.y = 0;
        out.rightDown.x = -1;
        out.rightDown.y = -1;
    }
    return out;
}

// Any inverted rectangle counts as empty, whether it came from merge_rectangle or from a caller.
bool RectangleEmpty(const ztg2dRectangle& rect) { return inverted(rect); }

void LogDisjointRegion(const ztg2dRectangle& d, const ztg2dRectangle& s) {
    ZT_Z2I_LOG(ztlog::ztLevel_enum::warn,
               "dstRectangle (%d,%d)-(%d,%d) and dstSubRectangle (%d,%d)-(%d,%d) have no pixel in common\n",
               d.leftTop.x, d.leftTop.y, d.rightDown.x, d.rightDown.y, s.leftTop.x, s.leftTop.y, s.rightDown.x,
               s.rightDown.y);
}

// Shrinks the rectangle inward onto whole chroma blocks: with a 2 x 2 block, (1,3)-(6,8) becomes
// (2,4)-(5,7). A span narrower than a block, such as x 1..2, turns inverted (2..1).
void RectangleCorrection(ztg2dRectangle* rect, ztg2dFormat format) {
    const BlockShift s = blockShift(format);
    const int64_t bw = int64_t{1} << s.w;
    const int64_t bh = int64_t{1} << s.h;
    rect->leftTop.x = alignFirst(rect->leftTop.x, bw);
    rect->rightDown.x = alignLast(rect->rightDown.x, bw);
    rect->leftTop.y = alignFirst(rect->leftTop.y, bh);
    rect->rightDown.y = alignLast(rect->rightDown.y, bh);
}

// Counts whole blocks of a w x h region and drops partial ones: 6 x 4 with a 2 x 2 block gives 3 *
// 2 = 6.
uint32_t AdjustBlock(uint32_t w, uint32_t h, ztg2dFormat format) {
    const BlockShift s = blockShift(format);
    return (w >> s.w) * (h >> s.h);
}

// The caller's record is only read. The corrected copy goes to pDst, which is written even when
// the check then refuses. Block alignment runs before the clamping to image size.
ztError_t BlitParameterCheck(ztg2dSurfFilterBlitParamDesc* pSrc, ztg2dSurfFilterBlitParamDesc* pDst, int32_t d_width,
                             int32_t d_height, ztg2dFormat d_format, int32_t s_width, int32_t s_height,
                             ztg2dFormat s_format) {
    // A negative corner is judged on the caller's rectangles: the block
    // correction below could move it to 0 on some formats and not on others.
    const bool negative = negativeCorner(pSrc->srcRectangle) || negativeCorner(pSrc->dstRectangle) ||
                          negativeCorner(pSrc->dstSubRectangle);
    *pDst = *pSrc;
    RectangleCorrection(&pDst->srcRectangle, s_format);
    RectangleCorrection(&pDst->dstRectangle, d_format);
    // dstSubRectangle is aligned but never clamped to the image; prepareBlit intersects it with
    // the clamped dstRectangle.
    RectangleCorrection(&pDst->dstSubRectangle, d_format);

    // Out-of-range enum values are not refused: each one is replaced by a default after a warning.
    if (static_cast<uint32_t>(pDst->blend) >= kBlendLimit) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "incorrect input parameter blend %d\n", static_cast<int>(pDst->blend));
        pDst->blend = ztg2dBlendNone;
    }
    if (static_cast<uint32_t>(pDst->rotation) >= kRotationLimit) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "incorrect input parameter rotation %d\n",
                   static_cast<int>(pDst->rotation));
        pDst->rotation = ztg2dRotation0Degree;
    }
    if (static_cast<uint32_t>(pDst->filterType) >= kFilterLimit) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "incorrect input parameter filterType %d\n",
                   static_cast<int>(pDst->filterType));
        pDst->filterType = FILTER_BLIT_BILINEAR;
    }
    if (static_cast<uint32_t>(pDst->colorstd) >= kColorStdLimit) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "incorrect input parameter colorstd %d\n",
                   static_cast<int>(pDst->colorstd));
        pDst->colorstd = ztg2dColorStdBT601LimitRange;
    }

    // Only the right and bottom edges are clamped; a negative leftTop is left for the refusal
    // below.
    clampLast(&pDst->dstRectangle.rightDown.x, d_width,
              "dst image should be rightDown.x < width, rightDown.x: %d width: %d\n");
    clampLast(&pDst->dstRectangle.rightDown.y, d_height,
              "dst image should be rightDown.y < height, rightDown.y: %d height: %d\n");
    clampLast(&pDst->srcRectangle.rightDown.x, s_width,
              "src image should be rightDown.x < width, rightDown.x: %d width: %d\n");
    clampLast(&pDst->srcRectangle.rightDown.y, s_height,
              "src image should be rightDown.y < height, rightDown.y: %d height: %d\n");

    // A negative leftTop would make the kernels address outside the images:
    // such a rectangle is refused like an inverted one.
    if (negative || inverted(pDst->srcRectangle) || inverted(pDst->dstRectangle) ||
        inverted(pDst->dstSubRectangle)) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn,
                   "The coordinates of the selected srcRectangle/dstRectangle/dstSubRectangle in the image are "
                   "incorrect. Please check!\n");
        return ztErrorInvalidValue;
    }
    return ztSuccess;
}

// Unlike the blit check, it never refuses and does no block alignment. It corrects the blend,
// clamps the right and bottom edges, moves a negative leftTop to 0, and always returns ztSuccess.
ztError_t CommonParameterCheck(ztg2dRectangle* pDst, ztg2dBlend* pBlend, int32_t s_width, int32_t s_height) {
    if (static_cast<uint32_t>(*pBlend) >= kBlendLimit) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "incorrect input parameter blend %d\n", static_cast<int>(*pBlend));
        *pBlend = ztg2dBlendNone;
    }
    clampLast(&pDst->rightDown.x, s_width, "image size should be rightDown.x < width, rightDown.x: %d width: %d\n");
    clampLast(&pDst->rightDown.y, s_height,
              "image size should be rightDown.y < height, rightDown.y: %d height: %d\n");
    if (pDst->leftTop.x < 0) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "image size should be leftTop.x >= 0, leftTop.x: %d\n", pDst->leftTop.x);
        pDst->leftTop.x = 0;
    }
    if (pDst->leftTop.y < 0) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "image size should be leftTop.y >= 0, leftTop.y: %d\n", pDst->leftTop.y);
        pDst->leftTop.y = 0;
    }
    return ztSuccess;
}

}  // namespace imgutils
}  // namespace ztg2d
