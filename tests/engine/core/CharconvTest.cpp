/*
 * Holds the project's own floating-point text conversion to the results of std::from_chars and
 * std::to_chars. Fixed texts go through both readers and must agree in error, end position and
 * value. Sampled floats are printed by the library in shortest form, read back as doubles, and
 * compared with what the two shortest-decimal functions return.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "engine/core/Charconv.h"

using namespace ih;

// The fallback used where the C++ library lacks floating-point charconv must
// read text exactly as the library does: same value, same end, same error.
TEST(Charconv, FallbackReadsNumbersAsTheLibraryDoes) {
    const std::string cases[] = {
        "0",
        "-0",
        "1",
        "-1.5",
        "3.25e2",
        "1e-3",
        ".5",
        "5.",
        "007",
        "1e",
        "1e+",
        "1.5x",
        "  1",
        "+1",
        "",
        "-",
        ".",
        "e5",
        "abc",
        "inf",
        "-Infinity",
        "nan",
        "1e400",
        "-1e400",
        "1e-400",
        "0x1p3",
        "-0x10",
        "123456789012345678901234567890",
        "2.2250738585072014e-308",
        "0.1",
        "1,5",
        "9007199254740993",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE("\"" + text + "\"");
        // Both outputs start at the same marker value, so a reader that writes on a failed parse
        // where the other does not is caught.
        double ours = -7.0, lib = -7.0;
        const char* first = text.data();
        const char* last = text.data() + text.size();
        const auto a = charconv_detail::fromCharsFallback(first, last, ours);
        const auto b = std::from_chars(first, last, lib);
        EXPECT_EQ(a.ec, b.ec);
        EXPECT_EQ(a.ptr - first, b.ptr - first);
        // A NaN is checked just for being one; the bit comparison for the rest tells -0 from 0,
        // which == would not.
        if (std::isnan(lib)) EXPECT_TRUE(std::isnan(ours));
        else EXPECT_EQ(std::bit_cast<uint64_t>(ours), std::bit_cast<uint64_t>(lib));
    }
}

TEST(Charconv, FallbackFindsTheShortestDecimalOfAFloat) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<uint32_t> bits;
    std::vector<float> values = {0.1f,   1.f / 3.f, 1e-10f,     3.4028235e38f, 1.17549435e-38f,
                                 1e-45f, -2.5f,     16777216.f, 0.3f};
    for (int i = 0; i < 2000; ++i) {
        const float f = std::bit_cast<float>(bits(rng));
        if (std::isfinite(f)) values.push_back(f);
    }
    for (float f : values) {
        SCOPED_TRACE(f);
        char buf[32];
        // to_chars writes no terminating zero, so r.ptr marks the end of the text.
        const auto r = std::to_chars(buf, buf + sizeof buf, f);
        double expected = 0;
        std::from_chars(buf, r.ptr, expected);
        EXPECT_EQ(charconv_detail::shortestDecimalFallback(f), expected);
        EXPECT_EQ(shortestDecimal(f), expected);
    }
}
