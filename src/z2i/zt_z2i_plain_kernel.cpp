// Kernels of the plain-buffer transposes and mirrors and their launches.
#include "host/zt_z2i_plain.h"

#include "host/zt_z2i_launch.h"

// ---------------------------------------------------------------------------
// Plain-buffer transpose and mirror

namespace ztg2d {

// Launches one work item per pixel of a 3-byte-pixel image, moved as bytes, and leaves all the
// work to plainTransformPixel for the main-diagonal transpose.
__global__ void Transpose_8u_C3_Kernel(const unsigned char* src, int32_t src_stride0, unsigned char* dst,
                                       int32_t dst_stride0, int32_t width, int32_t height) {
    plainTransformPixel<kPlainTransposeMain, true>(src, src_stride0, dst, dst_stride0, width, height);
}

// Same as the kernel above, but for the negative-diagonal transpose, with the same true flag.
__global__ void Transpose_8u_C3_Negative_Kernel(const unsigned char* src, int32_t src_stride0, unsigned char* dst,
                                                int32_t dst_stride0, int32_t width, int32_t height) {
    plainTransformPixel<kPlainTransposeNegative, true>(src, src_stride0, dst, dst_stride0, width, height);
}

namespace {

// Launches the kernel of `op` (one per PlainTransformOp, in its order), one
// work item per source pixel, and returns the runtime's status of the launch;
// the host has checked that width x height fits in 31 bits.
template <auto KMain, auto KNegative, auto KHori, auto KVert, auto KOrigin, typename T>
ztError_t launchPlainOp(PlainTransformOp op, const T* src, int32_t srcStep, T* dst, int32_t dstStep, int32_t width,
                        int32_t height, ztStream_t stream) {
    // The host keeps width x height below 2^31, so this 32-bit product cannot wrap; for example,
    // 4000 x 3000 gives 12,000,000 work items.
    const uint32_t n = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
    const dim3 grid = gridFor(n), block = blockFor();
    // Every kernel gets the same argument list, so each one must take (src, step, dst, step,
    // width, height) in that order.
    switch (op) {
        case kPlainTransposeMain:
            return launchKernel<KMain>(grid, block, 0, stream, src, srcStep, dst, dstStep, width, height);
        case kPlainTransposeNegative:
            return launchKernel<KNegative>(grid, block, 0, stream, src, srcStep, dst, dstStep, width, height);
        case kPlainMirrorHori:
            return launchKernel<KHori>(grid, block, 0, stream, src, srcStep, dst, dstStep, width, height);
        case kPlainMirrorVert:
            return launchKernel<KVert>(grid, block, 0, stream, src, srcStep, dst, dstStep, width, height);
        case kPlainMirrorOrigin:
            return launchKernel<KOrigin>(grid, block, 0, stream, src, srcStep, dst, dstStep, width, height);
    }
    // Reached only for an op outside the five cases: nothing is launched and success is returned.
    return ztSuccess;
}

}  // namespace

// Steps are in elements of T, not bytes; plainTransform divides the byte steps before calling.
template <typename T>
ztError_t launchPlainTransform(PlainTransformOp op, const T* src, int32_t srcStep, T* dst, int32_t dstStep,
                               int32_t width, int32_t height, ztStream_t stream) {
    // The kernels must stay in the order KMain, KNegative, KHori, KVert, KOrigin; swapping two
    // would quietly launch the wrong transform for an op.
    return launchPlainOp<Transpose_Kernel<T>, Transpose_Negative_Kernel<T>, Mirror_Hori_Kernel<T>, Mirror_Vert_Kernel<T>,
                  Mirror_Origin_Kernel<T>>(op, src, srcStep, dst, dstStep, width, height, stream);
}

// Only these three element types, for 1-, 2- and 4-byte pixels, are instantiated in this file;
// 8uC4 goes through unsigned int.
template ztError_t launchPlainTransform<unsigned char>(PlainTransformOp, const unsigned char*, int32_t,
                                                       unsigned char*, int32_t, int32_t, int32_t, ztStream_t);
template ztError_t launchPlainTransform<unsigned short>(PlainTransformOp, const unsigned short*, int32_t,
                                                        unsigned short*, int32_t, int32_t, int32_t, ztStream_t);
template ztError_t launchPlainTransform<unsigned int>(PlainTransformOp, const unsigned int*, int32_t, unsigned int*,
                                                      int32_t, int32_t, int32_t, ztStream_t);

// Steps are in bytes here. The transposes use the two 3-byte kernels above, and the mirrors use
// the C3 templates on unsigned char.
ztError_t launchPlainTransformC3(PlainTransformOp op, const unsigned char* src, int32_t srcStep, unsigned char* dst,
                                 int32_t dstStep, int32_t width, int32_t height, ztStream_t stream) {
    return launchPlainOp<Transpose_8u_C3_Kernel, Transpose_8u_C3_Negative_Kernel, Mirror_C3_Hori_Kernel<unsigned char>,
                  Mirror_C3_Vert_Kernel<unsigned char>, Mirror_C3_Origin_Kernel<unsigned char>>(
        op, src, srcStep, dst, dstStep, width, height, stream);
}

}  // namespace ztg2d
