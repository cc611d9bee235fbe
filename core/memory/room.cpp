#include "core/memory/room.hpp"

#include "core/decode/parallel.hpp"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <new>
#include <string>
#include <utility>

namespace vexlora {
namespace {

// Below this, a block is taken without asking: the answer would cost more than
// the block, and running out over it is what std::bad_alloc is for.
constexpr std::size_t kAlwaysFits = std::size_t{16} << 20;
constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();

// A field of /proc/meminfo in bytes.
[[nodiscard]] std::uint64_t memInfoBytes(const char* name) {
    std::ifstream info("/proc/meminfo");
    std::string field;
    std::uint64_t kib = 0;
    while (info >> field)
        if (field == name && info >> kib)
            return kib << 10;
    return kUnknown;
}

// The first number a file holds, kUnknown where it holds none ("max").
[[nodiscard]] std::uint64_t numberIn(const std::string& path) {
    std::ifstream file(path);
    std::uint64_t number = 0;
    return file >> number ? number : kUnknown;
}

// What the process's control group (cgroup v2) still allows it.
[[nodiscard]] std::uint64_t groupRoom() {
    std::ifstream membership("/proc/self/cgroup");
    std::string line;
    while (std::getline(membership, line)) {
        if (line.rfind("0::", 0) != 0)
            continue;
        const std::string folder = "/sys/fs/cgroup" + line.substr(3);
        const std::uint64_t most = numberIn(folder + "/memory.max");
        const std::uint64_t used = numberIn(folder + "/memory.current");
        if (most == kUnknown || used == kUnknown)
            return kUnknown;
        return most > used ? most - used : 0;
    }
    return kUnknown;
}

// The address space left under the process's limit.
[[nodiscard]] std::uint64_t addressSpaceRoom() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kUnknown;
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    if (!(statm >> pages))
        return kUnknown;
    const std::uint64_t used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

} // namespace

bool roomFor(std::size_t bytes) {
    if (bytes < kAlwaysFits)
        return true;
    // With room to spare for the small blocks that work on a large one takes.
    const std::uint64_t wanted = std::uint64_t{bytes} + kAlwaysFits;
    return wanted <= memInfoBytes("MemAvailable:") && wanted <= groupRoom() &&
           wanted <= addressSpaceRoom();
}

void requireRoom(std::size_t bytes) {
    if (!roomFor(bytes))
        throw std::bad_alloc();
}

namespace {

// The whole pages within data..data + bytes.
[[nodiscard]] std::pair<std::uintptr_t, std::uintptr_t> wholePages(char* data, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    return {first, std::max(first, end)};
}

} // namespace

void releasePages(char* data, std::size_t bytes) {
    const auto [first, end] = wholePages(data, bytes);
    if (end > first)
        (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

void mapAhead(char* data, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    // Blocks from this size on are mapped ahead, by parts of at least this much; more
    // threads than four mostly wait on one another in the kernel.
    constexpr std::size_t kBytesPerPart = std::size_t{32} << 20;
    constexpr std::size_t kMostParts = 4;
    if (bytes < kBytesPerPart)
        return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto [start, end] = wholePages(data, bytes);
    // A copy, for the lambda: clang before 16 cannot capture a structured binding.
    const std::uintptr_t first = start;
    const std::size_t pages = (end - first) / page;
    const std::size_t parts = partsWorthRunning(bytes, kBytesPerPart, kMostParts);
    runInParts(parts, [first, page, pages, parts](std::size_t part) {
        const std::uintptr_t from = first + pages * part / parts * page;
        const std::uintptr_t to = first + pages * (part + 1) / parts * page;
        // Only whole pages of the block, which hold nothing of anyone else's.
        (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    });
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace vexlora
