#pragma once
// Number text for doubles where a C++ library lacks floating-point
// std::from_chars / std::to_chars (the WebAssembly toolchain's, for one).
//
//   double v = 0;
//   auto [end, ec] = ih::fromChars(text.data(), text.data() + text.size(), v);
//   double tidy = ih::shortestDecimal(0.1f);   // 0.1, not 0.10000000149011612
//
// With the library's own functions these are exactly them; without, the
// fallback keeps their rules: no leading space or '+', no hexadecimal, the C
// locale's '.', the value left alone when the text is no number or out of range.

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace ih {

namespace charconv_detail {

inline std::from_chars_result fromCharsFallback(const char* first, const char* last,
                                                double& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' ||
                       *p == 'I' || *p == 'n' || *p == 'N'))
        return {first, std::errc::invalid_argument};
    // The library reads "0x1p3" as 0 followed by "x1p3": hexadecimal is never taken.
    if (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        value = first[0] == '-' ? -0.0 : 0.0;
        return {p + 1, std::errc()};
    }
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    const auto used = static_cast<size_t>(end - text.c_str());
    if (used == 0) return {first, std::errc::invalid_argument};
    if (errno == ERANGE) return {first + used, std::errc::result_out_of_range};
    value = parsed;
    return {first + used, std::errc()};
}

inline double shortestDecimalFallback(float value) {
    // The fewest significant digits that read back as the same float.
    char buf[32];
    int digits = 1;
    for (; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    // The library writes a whole number in plain digits when that is no longer
    // than the exponent form, and then every digit is exact (687688832, not
    // 6.876888e+08).
    const char* e = std::strchr(buf, 'e');
    const int exponent = e ? std::atoi(e + 1) : 0;
    const auto scientificLength = std::strlen(buf) - (buf[0] == '-' ? 1 : 0);
    if (exponent >= digits - 1 && static_cast<size_t>(exponent) + 1 <= scientificLength)
        return static_cast<double>(value);
    return std::strtod(buf, nullptr);
}

}  // namespace charconv_detail

#if defined(__cpp_lib_to_chars)

inline std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}

/// The double nearest to the shortest decimal that reads back as `value`.
inline double shortestDecimal(float value) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    double shortest = static_cast<double>(value);
    std::from_chars(buf, r.ptr, shortest);
    return shortest;
}

#else

inline std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return charconv_detail::fromCharsFallback(first, last, value);
}

inline double shortestDecimal(float value) {
    return charconv_detail::shortestDecimalFallback(value);
}

#endif

}  // namespace ih
