// The browser toolchain's libc++ (LLVM 14) has no floating-point std::to_chars and
// std::from_chars yet: a float there would bind to the deleted bool overload. The web build
// includes this header first, giving the two overloads the game's code uses, with the
// standard's results: to_chars writes the shortest text that reads back as the same float,
// in plain or scientific notation, whichever is shorter (plain on a tie).
#pragma once
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#if !defined(__cpp_lib_to_chars) && defined(_LIBCPP_VERSION)
namespace std {

inline to_chars_result to_chars(char* first, char* last, float value) {
    char sci[32], plain[64];
    if (!isfinite(value)) {
        snprintf(sci, sizeof sci, "%s%s", signbit(value) ? "-" : "", isnan(value) ? "nan" : "inf");
    } else {
        int digits = 1;
        for (; digits < 9; ++digits) {
            snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
            if (strtof(sci, nullptr) == value) break;
        }
        snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
        const int exp10 = value == 0 ? 0 : atoi(strchr(sci, 'e') + 1);
        const int decimals = digits - 1 - exp10 > 0 ? digits - 1 - exp10 : 0;
        snprintf(plain, sizeof plain, "%.*f", decimals, static_cast<double>(value));
        if (strlen(plain) <= strlen(sci)) strcpy(sci, plain);
    }
    const size_t n = strlen(sci);
    if (static_cast<size_t>(last - first) < n) return {last, errc::value_too_large};
    memcpy(first, sci, n);
    return {first + n, errc()};
}

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    // No leading blanks or plus sign, no hexadecimal: as from_chars, unlike strtod.
    if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n')
        return {first, errc::invalid_argument};
    const string text(first, last);
    if (text.find_first_of("xX") != string::npos) return {first, errc::invalid_argument};
    char* end = nullptr;
    const double v = strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (isinf(v) && text.find_first_of("iI") == string::npos)
        return {stop, errc::result_out_of_range};
    value = v;
    return {stop, errc()};
}

} // namespace std
#endif
