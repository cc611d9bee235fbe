#pragma once
// Whether the system can give the process a large block before it is asked for.
// Linux hands out address space it has no memory for and stops the process once
// the pages are touched, so a block larger than what is free is refused here instead.

#include <cstddef>

namespace vexlora {

// Whether `bytes` more fit in the memory the system has available (MemAvailable,
// and the limit of the process's control group), and in the address space left
// under the process's limit. Small blocks always fit.
[[nodiscard]] bool roomFor(std::size_t bytes);

// Throws std::bad_alloc where roomFor(bytes) is false.
void requireRoom(std::size_t bytes);

} // namespace vexlora
