// Tables of kernel instances spread over generated translation units: the
// destination axis of the specialised classes' instances, the tables built
// from the axis lists (common/zt_z2i_axes.h), and the macro by which a unit
// instantiates its kernels hidden.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "zt_device.h"
#include "common/zt_z2i_axes.h"
#include "device/zt_z2i_pixel.h"
#include "host/zt_z2i_launch.h"

namespace ztg2d {

// Destination values of the instance tables: -1 (no format), then 0 to 51.
constexpr int kTemplateDstCount = pixel::kFormatCount + 1;

// Index of a destination value in those tables; every value outside 0 to 51
// takes the entry of -1.
constexpr int templateDstIndex(int format) {
    return format >= 0 && format < pixel::kFormatCount ? format + 1 : 0;
}

// ---------------------------------------------------------------------------
// Instance tables
// ---------------------------------------------------------------------------
//
// A family of instances is declared by a table template whose static member
// `handle` lists the launchers (Launcher<K>::launch) of one slice of the
// family for every destination value (-1, then 0 to 51). The header declares the member only;
// a generated translation unit defines it and instantiates the slice
// explicitly, so each slice's kernels compile in a unit of their own (see
// cmake/ZtInstanceUnits.cmake) and the host code that selects an instance
// compiles none of them.

// Instantiates kernel K (ZT_KERNEL_INSTANCE: under the stand-in its launch
// machinery, hidden; for the device compiler the kernel itself): instance
// units instantiate every kernel of theirs this way first, so that no symbol
// of the instances is exported. Their launchers (Launcher<K>::launch,
// host/zt_z2i_launch.h) are hidden too.
#define ZT_HIDDEN_KERNEL_INSTANCE(...) ZT_KERNEL_INSTANCE(&__VA_ARGS__)

// {Make::template at<-1>(), Make::template at<0>(), ..., Make::template at<51>()}.
template <typename Handle, typename Make, size_t... I>
constexpr std::array<Handle, kTemplateDstCount> destinationTable(std::index_sequence<I...>) {
    return {{Make::template at<static_cast<int>(I) - 1>()...}};
}

template <typename Handle, typename Make>
constexpr std::array<Handle, kTemplateDstCount> destinationTable() {
    return destinationTable<Handle, Make>(std::make_index_sequence<kTemplateDstCount>{});
}

// {Make::template at<B>() for each compiled blend B}, in the order of
// axis::kBlends, so that a table indexed by axis::blendIndex serves every
// entry of ZT_AXIS_BLENDS.
template <typename Entry, typename Make, size_t... I>
constexpr std::array<Entry, axis::kBlendCount> blendTable(std::index_sequence<I...>) {
    return {{Make::template at<axis::kBlends[I]>()...}};
}

template <typename Entry, typename Make>
constexpr std::array<Entry, axis::kBlendCount> blendTable() {
    return blendTable<Entry, Make>(std::make_index_sequence<axis::kBlendCount>{});
}

}  // namespace ztg2d
