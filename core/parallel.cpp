/*
 * Runs a job in numbered parts, part 0 on the calling thread and the others on threads of their
 * own where these can be started.
 */
#include "parallel.hpp"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace vexlora {

std::size_t partsWorthRunning(std::size_t bytes, std::size_t bytesPerPart, std::size_t mostParts) {
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    // Rounds down: 100 MiB at 32 MiB a part gives 3 parts, if processors and mostParts allow.
    return std::max<std::size_t>(1, std::min({bytes / bytesPerPart, processors, mostParts}));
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
    // `started` moves on only once a thread exists, so it is the first part without one.
    for (std::size_t part = started; part < parts; ++part)
        work(part);
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace vexlora
