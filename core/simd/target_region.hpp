#pragma once
// Compiling a stretch of code for one instruction set: every function defined between
// VEXLORA_TARGET_BEGIN("avx2") and VEXLORA_TARGET_END is built for it, templates included,
// so that code written once over a vector type can be built for each instruction set in a
// file of its own and chosen at run time. A function attribute would name one instruction set
// for all the files that include a template.
//
// Open a region only after the includes: a header first included inside it would have its
// inline functions built for the instruction set too, and the linker may keep that copy for
// callers on every processor. Lambdas do not take the region's target; keep vectors out of
// them.

#define VEXLORA_PRAGMA(text) _Pragma(#text)

#if defined(__clang__)
#define VEXLORA_TARGET_BEGIN(isa)                                                                  \
    VEXLORA_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define VEXLORA_TARGET_END VEXLORA_PRAGMA(clang attribute pop)
#else
#define VEXLORA_TARGET_BEGIN(isa) VEXLORA_PRAGMA(GCC push_options) VEXLORA_PRAGMA(GCC target(isa))
#define VEXLORA_TARGET_END VEXLORA_PRAGMA(GCC pop_options)
#endif
