#pragma once
// The kernels of one job, one per instruction set, and the choice among them at run time.

#include <array>
#include <cstddef>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
// The SSSE3 and AVX2 kernels are built, each to be run only where the processor has its
// instruction set.
#define VEXLORA_X86_KERNELS 1
#endif

namespace vexlora::simd {

enum class InstructionSet { Portable, Ssse3, Avx2 };

// Whether this processor (and its system) runs code built for `set`.
[[nodiscard]] bool processorRuns(InstructionSet set);

template <typename Kernel> struct KernelFor {
    InstructionSet set;
    const Kernel* kernel;
};

// A job's kernels, the portable one first and each faster than those before it.
template <typename Kernel, std::size_t Count> class KernelList {
  public:
    constexpr explicit KernelList(const std::array<KernelFor<Kernel>, Count>& kernels)
        : kernels_(kernels) {}

    // The kernels this processor runs, in the list's order.
    [[nodiscard]] std::vector<Kernel> available() const {
        std::vector<Kernel> runnable;
        for (const KernelFor<Kernel>& entry : kernels_)
            if (processorRuns(entry.set))
                runnable.push_back(*entry.kernel);
        return runnable;
    }

    // The last of them: the fastest this processor runs.
    [[nodiscard]] const Kernel& best() const {
        for (std::size_t k = Count; k-- > 1;)
            if (processorRuns(kernels_[k].set))
                return *kernels_[k].kernel;
        return *kernels_[0].kernel;
    }

  private:
    std::array<KernelFor<Kernel>, Count> kernels_;
};

} // namespace vexlora::simd
