#pragma once
// Work on whole texts shared among threads, for texts large enough to be worth it.

#include <cstddef>
#include <functional>

namespace vexlora {

// How many parts work on `bytes` bytes is worth sharing among: one per `bytesPerPart`,
// no more than the processors this process may run on, and at most `mostParts`; at least 1.
[[nodiscard]] std::size_t partsWorthRunning(std::size_t bytes, std::size_t bytesPerPart,
                                            std::size_t mostParts);

// Runs work(0) to work(parts - 1), each on a thread of its own and part 0 on the calling
// thread, and returns when all are done. Where the system starts fewer threads, the calling
// thread runs the parts left over, so every part runs once. work must not throw.
void runInParts(std::size_t parts, const std::function<void(std::size_t)>& work);

} // namespace vexlora
