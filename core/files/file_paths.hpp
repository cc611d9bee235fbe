#pragma once
// How a path that is to be written reaches what is written: its links followed,
// or a descriptor of this process that it names.

#include <string>
#include <utility>

namespace vexlora {

// The folder part of a path and the name in it ("." for a name alone).
[[nodiscard]] std::pair<std::string, std::string> splitFolder(const std::string& path);

// Follows symbolic links to the path that is finally written, relative targets
// taken from the folder of the link. A loop or a target too long to read fails
// with `error` set, so that the link itself is never replaced.
[[nodiscard]] bool resolveLinks(std::string& path, int& error);

// The descriptor of this process that the path names through its own
// /proc/self/fd folder, as /dev/stdout, /dev/fd/N and /proc/self/fd/N do (through
// any links), or -1 when it names none that is open.
[[nodiscard]] int heldDescriptor(const std::string& path);
// The same, open or not: a closed descriptor is named by /dev/fd/N all the same.
[[nodiscard]] int namedDescriptor(const std::string& path);

} // namespace vexlora
