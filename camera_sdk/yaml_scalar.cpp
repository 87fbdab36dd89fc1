#include "yaml_scalar.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cstdint>
#include <cstring>

#include <opencv2/core.hpp>

namespace {

// ASCII classes, as OpenCV's reader uses them, whatever the locale.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Decimal numbers are read in the C locale, so a program that sets another one reads its
// files as before.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// C's strtod in the C locale, as OpenCV's reader uses it, on the text up to `last`. For a
// plain decimal number from_chars gives the same correctly rounded double in a fraction of
// the time; strtod serves the rest (hexadecimal, out of the range of double).
const char* decimal(const char* text, const char* last, double& value)
{
    const char* digits = text + (*text == '+' || *text == '-' ? 1 : 0);
    const bool hexadecimal = digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    if ((isDigit(*digits) && !hexadecimal) || *digits == '.') {
        const auto result = std::from_chars(text + (*text == '+' ? 1 : 0), last, value);
        if (result.ec == std::errc()) return result.ptr;
    }
    char* end = nullptr;
    value = strtod_l(text, &end, cLocale());
    return end;
}

// .Inf, -.Inf, +.Inf and .Nan in any case, from `at`; the end of what was read, or null.
const char* special(const char* at, double& value)
{
    bool negative = false;
    if (*at == '-' || *at == '+') negative = *at++ == '-';
    if (*at != '.') return nullptr;
    // The text ends in a zero byte, so the comparison stops there at the latest.
    const auto word = [at](const char* expected) {
        return upper(at[1]) == expected[0] && upper(at[2]) == expected[1] && upper(at[3]) == expected[2];
    };
    uint64_t bits = 0;
    if (word("INF")) {
        bits = negative ? 0xfff0000000000000u : 0x7ff0000000000000u;
    } else if (word("NAN")) {
        bits = ~uint64_t{0};
    } else {
        return nullptr;
    }
    std::memcpy(&value, &bits, sizeof value);
    return at + 4;
}

// A real from `text`; the end of what was read, or null when nothing was.
const char* real(const char* text, const char* last, double& value)
{
    const char* end = decimal(text, last, value);
    if (end == text || isLetter(*end)) return special(text, value);
    return end;
}

// An int from `text`, read with base 0 and cut to int as OpenCV stores it; the end of what
// was read, or null when nothing was.
const char* integer(const char* text, int& value)
{
    char* end = nullptr;
    value = static_cast<int>(strtol(text, &end, 0));
    return end == text ? nullptr : end;
}

YamlScalar numberOf(const char* text, size_t length, bool realForm)
{
    YamlScalar scalar;
    const char* end = nullptr;
    if (realForm) {
        scalar.kind = YamlScalar::Kind::Real;
        end = real(text, text + length, scalar.real);
    } else {
        scalar.kind = YamlScalar::Kind::Int;
        end = integer(text, scalar.integer);
    }
    // Whatever follows the number makes OpenCV's reader refuse the file.
    if (end != text + length) scalar.kind = YamlScalar::Kind::Malformed;
    return scalar;
}

}  // namespace

int YamlScalar::rounded() const { return kind == Kind::Int ? integer : cvRound(real); }

YamlScalar typeYamlScalar(const char* text, size_t length, bool plain, const char* tag)
{
    if (tag != nullptr) {
        if (std::strcmp(tag, "!str") == 0) return YamlScalar{};
        if (std::strcmp(tag, "!int") == 0) return numberOf(text, length, false);
        if (std::strcmp(tag, "!float") == 0) return numberOf(text, length, true);
    }
    if (!plain) return YamlScalar{};
    const char c = text[0];
    const char d = c ? text[1] : '\0';
    const bool sign = c == '-' || c == '+';
    const bool number = isDigit(c) || (sign && (isDigit(d) || d == '.')) || (c == '.' && (isDigit(d) || isLetter(d)));
    if (!number) return YamlScalar{};
    const char* at = text + (sign ? 1 : 0);
    while (isDigit(*at)) ++at;
    return numberOf(text, length, *at == '.' || *at == 'e');
}
