/*
 * Checks that memory is refused before it is used when it cannot be had, and that paging hints
 * leave the bytes they should not touch as they were.
 */
#include "core/memory/room.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <new>
#include <string>

using namespace vexlora;

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(Room, ABlockLargerThanTheSystemCanGiveIsRefused) {
    EXPECT_TRUE(roomFor(kMiB));
    EXPECT_FALSE(roomFor(std::size_t{1} << 60));
    EXPECT_THROW(requireRoom(std::size_t{1} << 60), std::bad_alloc);
    EXPECT_NO_THROW(requireRoom(64 * kMiB));
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(Room, TheAddressSpaceLimitCounts) {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    ASSERT_TRUE(statm >> pages);
    rlimit saved{};
    getrlimit(RLIMIT_AS, &saved);
    rlimit bound = saved;
    bound.rlim_cur = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + 256 * kMiB;
    setrlimit(RLIMIT_AS, &bound);
    // The limit leaves about 256 MiB above the present size, so 512 MiB must fail and 64 MiB fit.
    // Both answers are stored and the limit put back before anything is expected, so a failure
    // message is not built under it.
    const bool large = roomFor(512 * kMiB);
    const bool small = roomFor(64 * kMiB);
    setrlimit(RLIMIT_AS, &saved);
    EXPECT_FALSE(large);
    EXPECT_TRUE(small);
}
#endif

TEST(Room, MappingAheadKeepsTheBytesAndReleasedPagesReadAsZeros) {
    std::string block(80 * kMiB, 'x');
    for (std::size_t at = 0; at < block.size(); at += 4099)
        block[at] = static_cast<char>(at % 251);
    const std::string copy = block;
    mapAhead(block.data(), block.size());
    EXPECT_EQ(block, copy);
    // Only whole pages go, so the bytes around an odd range stay.
    releasePages(block.data() + 5 * kMiB + 7, 20 * kMiB);
    EXPECT_EQ(block.substr(0, 5 * kMiB + 7), copy.substr(0, 5 * kMiB + 7));
    // The released range runs from 5 MiB + 7 to 25 MiB + 7; zeros are expected only from 6 to 24
    // MiB, clear of the partly covered pages at its ends.
    EXPECT_EQ(block.substr(6 * kMiB, 18 * kMiB), std::string(18 * kMiB, '\0'));
    EXPECT_EQ(block.substr(25 * kMiB + 7), copy.substr(25 * kMiB + 7));
}

} // namespace
