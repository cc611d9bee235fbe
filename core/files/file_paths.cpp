#include "core/files/file_paths.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <unistd.h>

namespace vexlora {
namespace {

// As many links as the kernel follows in one path before it gives ELOOP.
constexpr int kMaxLinkHops = 40;

enum class Hop { NotALink, Followed, Failed };

// Replaces a path that is a symbolic link by the path its target names.
Hop followLink(std::string& path, int& error) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n < 0)
        return Hop::NotALink;
    if (n == static_cast<ssize_t>(sizeof target)) {
        error = ENAMETOOLONG;
        return Hop::Failed;
    }
    std::string next(target, static_cast<std::size_t>(n));
    if (!next.empty() && next.front() != '/') {
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            next = path.substr(0, slash + 1) + next;
    }
    path = std::move(next);
    return Hop::Followed;
}

// Whether the folder is this process's (or this thread's) view of its descriptors.
bool isOwnDescriptorFolder(const std::string& folder) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr),
                                                               &std::free);
    if (!resolved)
        return false;
    const std::string process = "/proc/" + std::to_string(::getpid());
    const std::string_view found = resolved.get();
    return found == process + "/fd" ||
           found == process + "/task/" + std::to_string(::gettid()) + "/fd";
}

// The descriptor a name in that folder stands for: plain decimal digits.
int descriptorNamed(const std::string& name) {
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != name.npos)
        return -1;
    return std::stoi(name);
}

} // namespace

std::pair<std::string, std::string> splitFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool resolveLinks(std::string& path, int& error) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        switch (followLink(path, error)) {
        case Hop::NotALink:
            return true; // whether it exists is for the caller to find out
        case Hop::Failed:
            return false;
        case Hop::Followed:
            break;
        }
    }
    error = ELOOP;
    return false;
}

int heldDescriptor(const std::string& path) {
    const int fd = namedDescriptor(path);
    return fd >= 0 && ::fcntl(fd, F_GETFD) != -1 ? fd : -1;
}

int namedDescriptor(const std::string& path) {
    std::string current = path;
    int ignored = 0;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        // Checked before the link is read: a descriptor's link names a pipe or a
        // socket by a text that is no path, and a file by a path that a new open
        // would truncate.
        const auto [folder, name] = splitFolder(current);
        if (isOwnDescriptorFolder(folder))
            return descriptorNamed(name);
        if (followLink(current, ignored) != Hop::Followed)
            return -1;
    }
    return -1;
}

} // namespace vexlora
