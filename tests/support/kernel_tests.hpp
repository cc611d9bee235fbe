#pragma once
// What the tests of the run-time chosen kernels share: finding a kernel by its name,
// and the texts they are run on.

#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace vexlora::test {

// The kernel of that name among those the processor can run.
template <typename Kernels>
auto kernelNamed(const Kernels& kernels, std::string_view name)
    -> std::optional<typename Kernels::value_type> {
    for (const auto& kernel : kernels)
        if (kernel.name == name)
            return kernel;
    return std::nullopt;
}

inline std::string randomText(std::mt19937& random, std::size_t length, std::string_view alphabet) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text(length, '\0');
    for (char& c : text)
        c = alphabet[pick(random)];
    return text;
}

// Every byte value once, in order.
inline std::string allBytes() {
    std::string bytes(256, '\0');
    for (int b = 0; b < 256; ++b)
        bytes[static_cast<std::size_t>(b)] = static_cast<char>(b);
    return bytes;
}

} // namespace vexlora::test
