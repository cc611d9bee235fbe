#include "core/decode/parallel.hpp"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vexlora {
namespace {

// The processors this process may run on: fewer than the machine has where it is bound to some.
std::size_t processorsToRunOn() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

std::size_t partsWorthRunning(std::size_t bytes, std::size_t bytesPerPart, std::size_t mostParts) {
    const std::size_t bySize = std::min(bytes / bytesPerPart, mostParts);
    // Small texts, as every read of the recoder's stream is, ask the system nothing.
    if (bySize <= 1)
        return 1;
    return std::min(bySize, processorsToRunOn());
}

void runInParts(std::size_t parts, const std::function<void(std::size_t)>& work) {
    std::vector<std::thread> threads;
    std::size_t started = 1;
    try {
        threads.reserve(parts > 0 ? parts - 1 : 0);
        for (; started < parts; ++started)
            threads.emplace_back(std::cref(work), started);
    } catch (const std::exception&) {
        // Out of threads or memory for them: the parts not started run here.
    }
    if (parts > 0)
        work(0);
    for (std::size_t part = started; part < parts; ++part)
        work(part);
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace vexlora
