/*
 * Asks the processor at run time whether it can execute an instruction set's code.
 */
#include "core/simd/kernel_list.hpp"

namespace vexlora::simd {

bool processorRuns(InstructionSet set) {
#ifdef VEXLORA_X86_KERNELS
    // Needed before __builtin_cpu_supports when a static initializer gets here early.
    __builtin_cpu_init();
    switch (set) {
    case InstructionSet::Portable:
        return true;
    case InstructionSet::Ssse3:
        return __builtin_cpu_supports("ssse3");
    case InstructionSet::Avx2:
        return __builtin_cpu_supports("avx2");
    }
#endif
    return set == InstructionSet::Portable;
}

} // namespace vexlora::simd
