#include "core/tools/caps_kernels.hpp"

#include "core/ansi/ansi.hpp"
#include "core/tools/tools.hpp"

#include "support/kernel_tests.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

using namespace vexlora;
using namespace vexlora::caps_kernels;

namespace {

// The repair as described, a byte at a time: lower-case, raise the first byte that is
// not a space at the start and after "." or "!"; or drop the spaces and raise the first
// byte and the byte after each run of spaces.
std::string referenceRepair(CapsMode mode, std::string_view text, bool& raise) {
    std::string out;
    for (const char raw : text) {
        auto c = toLowerAnsi(static_cast<unsigned char>(raw));
        if (mode == CapsMode::Sentences) {
            if (raise && c != ' ') {
                c = toUpperAnsi(c);
                raise = false;
            }
            if (c == '.' || c == '!')
                raise = true;
        } else {
            if (c == ' ') {
                raise = true;
                continue;
            }
            if (raise)
                c = toUpperAnsi(c);
            raise = false;
        }
        out += static_cast<char>(c);
    }
    return out;
}

// Spaces, stops and the bytes with a case partner in every range the kernels treat
// apart (Latin, the main Cyrillic block, the pairs in 0x80..0xBF), and caseless ones.
const std::string kDenseAlphabet = std::string("    ..!!aAzZ09{\r\n") +
                                   "\xE0\xC0\xFF\xDF\xB8\xA8\x90\x80\x83\x81\x9F\x8F\xBC\xA3"
                                   "\xBE\xBD\xB3\xB2\xA2\xA1\xB4\xA5\x98\xB9\xAB\xBB";

class CapsKernel : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        kernel_ = test::kernelNamed(kernels().available(), GetParam());
        if (!kernel_)
            GTEST_SKIP() << "this processor lacks " << GetParam();
    }

    // The kernel, started in both states, against the reference; into another buffer and
    // where the text stands.
    void expectMatchesReference(std::string_view text) {
        for (const CapsMode mode : {CapsMode::Sentences, CapsMode::Words}) {
            for (const bool initial : {true, false}) {
                bool expectedRaise = initial;
                const std::string expected = referenceRepair(mode, text, expectedRaise);
                const char* const name = mode == CapsMode::Sentences ? "sentences" : "words";
                bool raise = initial;
                std::string out(text.size(), '\x5A');
                out.resize(kernel_->repair(mode, raise, text, out.data()));
                EXPECT_EQ(out, expected)
                    << name << ", " << text.size() << " bytes, raise " << initial;
                EXPECT_EQ(raise, expectedRaise) << "state after " << text.size() << " bytes";
                bool inPlaceRaise = initial;
                std::string inPlace(text);
                inPlace.resize(kernel_->repair(mode, inPlaceRaise, inPlace, inPlace.data()));
                EXPECT_EQ(inPlace, expected) << name << " in place, " << text.size() << " bytes";
                EXPECT_EQ(inPlaceRaise, expectedRaise);
            }
        }
    }

    std::optional<Kernel> kernel_;
};

TEST_P(CapsKernel, EveryByteAtEveryPositionOfABlock) {
    const std::string bytes = test::allBytes();
    expectMatchesReference(bytes);
    // Each byte alone after a stop, a space or a letter, at each offset of 16-byte blocks.
    for (int b = 0; b < 256; ++b) {
        for (const char* before : {".", ". ", "  ", "x", "! !"}) {
            for (std::size_t offset = 0; offset < 34; offset += 3) {
                std::string text = std::string(offset, 'q') + before;
                text += static_cast<char>(b);
                text += "tail of the text";
                expectMatchesReference(text);
            }
        }
    }
}

TEST_P(CapsKernel, MatchesReferenceOnRandomTexts) {
    std::mt19937 random(1251);
    for (std::size_t length = 0; length <= 300; ++length) {
        expectMatchesReference(test::randomText(random, length, kDenseAlphabet));
        expectMatchesReference(test::randomText(random, length, test::allBytes()));
    }
    expectMatchesReference(test::randomText(random, 100000, kDenseAlphabet));
}

// Runs of spaces and stops longer than a block carry the state across blocks.
TEST_P(CapsKernel, StateCarriesAcrossBlocks) {
    for (std::size_t spaces = 0; spaces <= 40; ++spaces) {
        for (std::size_t lead = 0; lead < 17; ++lead) {
            const std::string text =
                std::string(lead, 'a') + "." + std::string(spaces, ' ') + "\xE0\xB8 word";
            expectMatchesReference(text);
            expectMatchesReference(std::string(spaces, ' ') + "\xB8" + std::string(lead, 'B'));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, CapsKernel, ::testing::Values("scalar", "ssse3", "avx2"),
                         [](const auto& info) { return std::string(info.param); });

TEST(CapsKernels, TheChosenKernelIsTheLastAvailable) {
    const std::vector<Kernel>& available = kernels().available();
    ASSERT_FALSE(available.empty());
    EXPECT_STREQ(available.front().name, "scalar");
    EXPECT_STREQ(kernels().best().name, available.back().name);
}

TEST(Capitaliser, RepairInPlaceGivesWhatFeedGives) {
    std::mt19937 random(3);
    const std::string text = test::randomText(random, 5000, kDenseAlphabet);
    for (const CapsMode mode : {CapsMode::Sentences, CapsMode::Words}) {
        Capitaliser fed(mode);
        Capitaliser inPlace(mode);
        AnsiText a = "head";
        AnsiText b = "head";
        for (std::size_t at = 0, piece = 1; at < text.size();
             at += piece, piece = piece * 7 % 61 + 1) {
            const std::string_view part = std::string_view(text).substr(at, piece);
            fed.feed(part, a);
            AnsiText repaired(part);
            inPlace.repairInPlace(repaired);
            b += repaired;
        }
        EXPECT_EQ(b, a);
    }
}

} // namespace
