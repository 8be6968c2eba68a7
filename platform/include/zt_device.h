// CPU stand-in for the device compiler's part of the platform: the kernel
// dialect (__global__, __device__, the per-thread built-ins), one launch stub
// per kernel, and the load-time registration of the device image, kernels and
// device variables.
//
// A kernel is an ordinary function marked __global__ taking its parameters by
// value. It is launched with
//
//     ztLaunch<MyKernel>(grid, block, sharedMem, stream, args...);
//
// which pushes the launch configuration, then pops it and hands the addresses
// of its arguments to ztLaunchKernel as the kernel's launch stub does, and
// returns the runtime's status. The runtime copies the argument values at
// that moment and later runs every block through the kernel's block runner, a
// loop over the block's threads compiled together with the kernel body.
//
// Only the stub, the block runner and the registration are each kernel's
// own (ztdev::Kernel); the launch and the argument layout belong to the
// parameter types (ztdev::Parameters) and the rest is shared by every
// kernel, so that a kernel instance adds little code beyond its body.
#pragma once

#if defined(__HIP__)
// Compiled by the HIP compiler (make device-check): the dialect maps onto its.
#include "zt_device_hip.h"
#else

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "ztruntime.h"

#define __global__
#define __device__
#define __host__
// Device constant memory is ordinary memory here.
#define __constant__
#define __forceinline__ inline __attribute__((always_inline))

// The block loop of each kernel is flattened (see Kernel::runBlock). Sanitizer
// builds define ZT_NO_FLATTEN: instrumented, a flattened loop takes ten times
// as long to compile, and its speed does not matter there.
#ifdef ZT_NO_FLATTEN
#define ZT_BLOCK_LOOP_ATTR
#else
#define ZT_BLOCK_LOOP_ATTR __attribute__((flatten))
#endif

#define ZT_HIDDEN __attribute__((visibility("hidden")))
// The built-ins are read by every work item: keep their access a plain
// thread-pointer offset rather than a call into the dynamic linker.
#define ZT_BUILTIN_TLS ZT_HIDDEN __attribute__((tls_model("initial-exec")))

// Per-thread built-ins. Each shared object has its own copies; they are set by
// that object's block runners only.
ZT_BUILTIN_TLS inline thread_local uint3 threadIdx;
ZT_BUILTIN_TLS inline thread_local uint3 blockIdx;
ZT_BUILTIN_TLS inline thread_local dim3 blockDim;
ZT_BUILTIN_TLS inline thread_local dim3 gridDim;

// Device heap information, defined (weakly) in every translation unit that
// includes this header and registered by each of them.
extern "C" {
__attribute__((weak)) ztDevMallocInfo_t ztDeviceMemoryInfo[1];
}

namespace ztdev {

// v rounded up to a multiple of a.
constexpr size_t alignUp(size_t v, size_t a) { return (v + a - 1) / a * a; }

// The device image of this shared object: the list of its kernels.
ZT_HIDDEN inline ztKernelImage* g_kernelList = nullptr;
ZT_HIDDEN inline ztFatBinaryWrapper g_fatBinary = {ZT_FATBIN_MAGIC, 1, &g_kernelList};
ZT_HIDDEN inline void** g_fatBinaryHandle = nullptr;

// Everything below is per shared object and hidden: each object that
// includes this header keeps its own kernel list, device image handle and
// registration. With default visibility, a call that the compiler does not
// inline (at -O0, say) binds through the dynamic linker to the first
// definition loaded, often the executable's: the object's kernels were then
// registered under another object's image, found no kernel of that name and
// stayed unbound.
ZT_HIDDEN inline void unregisterFatBinaryAtExit() {
    if (g_fatBinaryHandle) {
        __ztUnregisterFatBinary(g_fatBinaryHandle);
        g_fatBinaryHandle = nullptr;
    }
}

// Registers the device image once per shared object; all its translation
// units share the handle. Runs during load-time initialisation only.
ZT_HIDDEN inline void** fatBinaryHandle() {
    if (!g_fatBinaryHandle) {
        g_fatBinaryHandle = __ztRegisterFatBinary(&g_fatBinary);
        std::atexit(unregisterFatBinaryAtExit);
    }
    return g_fatBinaryHandle;
}

// The block built-ins of one block, set by a block runner before it runs the
// block's threads.
ZT_HIDDEN inline void enterBlock(dim3 grid, dim3 block, dim3 blockIndex) {
    gridDim = grid;
    blockDim = block;
    blockIdx = blockIndex;
}

// The body of every launch stub: pops the pushed configuration and hands the
// kernel to the runtime under the stub's address, with `args` the addresses
// of its arguments (null-terminated); returns the runtime's status.
ZT_HIDDEN inline ztError_t launchPopped(const void* stub, void** args) {
    dim3 grid, block;
    size_t sharedMem = 0;
    ztStream_t stream = nullptr;
    const ztError_t popped = __ztPopCallConfiguration(&grid, &block, &sharedMem, &stream);
    if (popped != ztSuccess) return popped;
    return ztLaunchKernel(stub, grid, block, args, sharedMem, stream);
}

// The name a kernel is registered under: `type`, the mangled name of a type
// made from the kernel, then the offset of its launch stub from this shared
// object's kernel list. The mangled name alone is not unique: kernels with
// internal linkage (in an anonymous namespace, or templates over file-local
// lambdas or functors) mangle the same in every translation unit. The offset
// is fixed for a given build and differs for every stub of the object.
ZT_HIDDEN inline const char* kernelName(const char* type, const void* stub) {
    const intptr_t offset =
        static_cast<intptr_t>(reinterpret_cast<uintptr_t>(stub) - reinterpret_cast<uintptr_t>(&g_kernelList));
    const unsigned long magnitude = static_cast<unsigned long>(offset < 0 ? -offset : offset);
    const size_t size = std::strlen(type) + 24;
    // Kept for the life of the process: the runtime points at it.
    char* text = static_cast<char*>(std::malloc(size));
    if (text == nullptr) return type;
    std::snprintf(text, size, "%s@%s%lx", type, offset < 0 ? "-" : "", magnitude);
    return text;
}

// The load-time registration of one kernel: its image joins this shared
// object's kernel list, and its launch stub is bound to it by name.
struct ZT_HIDDEN KernelRegistrar {
    ztKernelImage image;
    KernelRegistrar(const char* type, const void* stub, unsigned int count, const size_t* sizes,
                    const size_t* aligns, ztBlockRunner_t runBlock)
        : image{kernelName(type, stub), count, sizes, aligns, runBlock, nullptr} {
        image.next = g_kernelList;
        g_kernelList = &image;
        __ztRegisterFunction(fatBinaryHandle(), stub, image.name, -1);
    }
};

// What kernels with the parameter types A... share, whatever their body:
// the layout of their captured arguments and the launch under a given stub.
template <typename... A>
struct ZT_HIDDEN Parameters {
    static_assert((std::is_trivially_copyable_v<A> && ...), "kernel parameters must be trivially copyable");

    static constexpr unsigned int count = sizeof...(A);
    static constexpr size_t sizes[count + 1] = {sizeof(A)..., 0};
    static constexpr size_t aligns[count + 1] = {alignof(A)..., 1};

    // Byte offset of each captured argument: every argument starts at the
    // next multiple of its alignment. The runtime uses the same rule.
    struct Offsets {
        size_t at[count + 1];
    };
    static constexpr Offsets offsets = [] {
        Offsets o{};
        size_t end = 0;
        for (unsigned int i = 0; i < count; ++i) {
            o.at[i] = alignUp(end, aligns[i]);
            end = o.at[i] + sizes[i];
        }
        return o;
    }();

    // The launch stub's body for the arguments a...: pops the pushed
    // configuration and hands the kernel of `stub` to the runtime, which
    // copies the argument values now; returns the runtime's status.
    static ztError_t launch(const void* stub, const A&... a) {
        void* args[count + 1] = {const_cast<void*>(static_cast<const void*>(&a))..., nullptr};
        return launchPopped(stub, args);
    }
};

template <auto K>
struct ZT_HIDDEN Kernel;

// What is kernel K's own: its block runner, which calls K, its launch stub,
// whose address is its key in the runtime, and its registration. The rest
// is shared with every kernel of the same parameter types (Parameters) or
// with every kernel (above).
template <typename... A, void (*K)(A...)>
struct ZT_HIDDEN Kernel<K> {
    using Params = Parameters<A...>;

    // Runs the threads of the box [first, end) of the block: the whole block
    // for an ordinary launch, a single thread at a time when the stand-in
    // reorders the threads. Flattened: the kernel body and what it calls are
    // compiled into the thread loop, as a device compiler compiles each
    // kernel as one unit. I... indexes the parameters.
    template <size_t... I>
    ZT_BLOCK_LOOP_ATTR static void runBlock(const unsigned char* args, dim3 grid, dim3 block, dim3 blockIndex,
                                            uint3 first, uint3 end) {
        (void)args;  // unused by kernels without parameters
        enterBlock(grid, block, blockIndex);
        // Local copies: stores of the kernel cannot alias them, so the
        // compiler keeps them in registers across work items.
        const std::tuple<A...> values(*reinterpret_cast<const A*>(args + Params::offsets.at[I])...);
        (void)values;
        for (unsigned int z = first.z; z < end.z; ++z) {
            for (unsigned int y = first.y; y < end.y; ++y) {
                threadIdx.y = y;
                threadIdx.z = z;
                for (unsigned int x = first.x; x < end.x; ++x) {
                    threadIdx.x = x;
                    K(std::get<I>(values)...);
                }
            }
        }
    }
    // The block runner registered for K: runBlock over the indices of its
    // parameters (a constant, so that no code computes it).
    template <size_t... I>
    static constexpr ztBlockRunner_t runnerOf(std::index_sequence<I...>) {
        return &runBlock<I...>;
    }
    static constexpr ztBlockRunner_t runner = runnerOf(std::index_sequence_for<A...>{});

    // The launch stub.
    static void stub(A... a) {
        (void)&registrar;
        (void)Params::launch(reinterpret_cast<const void*>(&stub), a...);
    }

    // Registered under the mangled name of NameTag (see kernelName).
    struct NameTag {};
    static inline KernelRegistrar registrar{typeid(NameTag).name(), reinterpret_cast<const void*>(&stub),
                                            Params::count, Params::sizes, Params::aligns, runner};

    static const char* name() { return registrar.image.name; }
};

// Registers a device variable of this shared object under its name.
struct ZT_HIDDEN VarRegistrar {
    VarRegistrar(void* var, const char* name, size_t size) {
        __ztRegisterVar(fatBinaryHandle(), var, name, size, 0);
    }
};

// One per translation unit: registers the device image (once) and the
// translation unit's device heap information.
struct ZT_HIDDEN TranslationUnitRegistrar {
    TranslationUnitRegistrar() {
        __ztRegisterVar(fatBinaryHandle(), ztDeviceMemoryInfo, "ztDeviceMemoryInfo", sizeof(ztDevMallocInfo_t), 0);
    }
};
static TranslationUnitRegistrar g_translationUnitRegistrar;

}  // namespace ztdev

// Launch of kernel K: push the configuration, then, unless it was refused,
// launch as the stub does, through the launch that every kernel of K's
// parameter types shares. Returns the runtime's status: the refusal of the
// configuration, or that of the launch itself.
template <auto K, typename... X>
inline ztError_t ztLaunch(dim3 grid, dim3 block, size_t sharedMem, ztStream_t stream, X&&... args) {
    const unsigned int pushed = __ztPushCallConfiguration(grid, block, sharedMem, stream);
    if (pushed != 0) return static_cast<ztError_t>(pushed);
    using Kernel = ztdev::Kernel<K>;
    return Kernel::Params::launch(reinterpret_cast<const void*>(&Kernel::stub), std::forward<X>(args)...);
}

// Instantiates kernel K (a pointer to it) in this unit: its launch machinery
// (stub, block runner, registration) by an explicit instantiation, hidden,
// for units whose kernels must keep every symbol out of the shared object's
// exports.
#define ZT_KERNEL_INSTANCE(...) template struct ZT_HIDDEN ::ztdev::Kernel<__VA_ARGS__>;

// Launch stub of kernel K, for code that wants to call it directly.
template <auto K>
inline constexpr auto ztLaunchStub = &ztdev::Kernel<K>::stub;

// Defines the registration of a device variable at load.
#define ZT_REGISTER_DEVICE_VARIABLE(var) \
    static ::ztdev::VarRegistrar zt_var_registrar_##var(static_cast<void*>(&(var)), #var, sizeof(var))

#endif  // !__HIP__
