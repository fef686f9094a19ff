#pragma once

// How the vectorised loops of the standard chain are compiled and chosen: the macros that
// write a loop's base copy and its copy for 256-bit vectors, and the choice between them.
// For the sources of this folder only.

#include <atomic>

#if defined(__GNUC__)
#define SG_INLINE inline __attribute__((always_inline))
#else
#define SG_INLINE inline
#endif

// Processors with 256-bit vectors run the vectorised loops in a second copy compiled for
// them, chosen once at run time; both copies perform the same single operations per value,
// so their results are identical.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define SG_WIDE_VECTORS 1
#define SG_KERNEL inline __attribute__((always_inline))
#define SG_WIDE_KERNEL inline __attribute__((always_inline, target("avx2")))

namespace kernels {
// 1 or 0 once chosen, -1 before; tests may hold the base copy with UseBaseCopyForTesting.
inline std::atomic<int> wideChoice{-1};

// Inline, so that a dispatch reads the choice without a call.
inline bool HasWideVectors()
{
    int choice = wideChoice.load(std::memory_order_relaxed);
    if (choice < 0) {
        __builtin_cpu_init();
        choice = __builtin_cpu_supports("avx2") != 0 ? 1 : 0;
        wideChoice.store(choice, std::memory_order_relaxed);
    }
    return choice != 0;
}
} // namespace kernels
#else
#define SG_KERNEL inline
#endif

// Defines name(params), which runs nameBody(args) in the copy for the processor.
#if defined(SG_WIDE_VECTORS)
#define SG_DISPATCH(name, params, args)                                                       \
    static __attribute__((target("avx2"))) void name##Wide params { name##Body args; }       \
    static void name##Base params { name##Body args; }                                        \
    void name params                                                                          \
    {                                                                                         \
        if (kernels::HasWideVectors())                                                        \
            name##Wide args;                                                                  \
        else                                                                                  \
            name##Base args;                                                                  \
    }
#else
#define SG_DISPATCH(name, params, args)                                                       \
    void name params { name##Body args; }
#endif
