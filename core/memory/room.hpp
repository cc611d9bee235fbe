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

// Has the system map the pages of fresh memory from data on, before a program writes
// them: a large block is mapped on several threads, where one writing it would meet
// its page faults one after another (half a second a gigabyte). The bytes keep their
// values; a system that cannot do it leaves the pages to be mapped as they are written.
void mapAhead(char* data, std::size_t bytes);

// Gives the whole pages of data..data + bytes back to the system; they read as zeros
// when next touched. For memory a block holds but no longer uses.
void releasePages(char* data, std::size_t bytes);

} // namespace vexlora
