#pragma once
// The kernels of one job, one per instruction set, and the choice among them at run time.

#include <cstddef>
#include <initializer_list>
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

// A job's kernels that this processor runs, chosen once from all of them, which come the
// portable one first and each faster than those before it.
template <typename Kernel> class KernelList {
  public:
    explicit KernelList(std::initializer_list<KernelFor<Kernel>> all) {
        for (const KernelFor<Kernel>& entry : all)
            if (processorRuns(entry.set))
                available_.push_back(*entry.kernel);
    }

    // In the list's order: the portable one first.
    [[nodiscard]] const std::vector<Kernel>& available() const { return available_; }
    // The last of them: the fastest this processor runs.
    [[nodiscard]] const Kernel& best() const { return available_.back(); }

  private:
    std::vector<Kernel> available_;
};

} // namespace vexlora::simd
