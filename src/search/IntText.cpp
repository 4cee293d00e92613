/*
 * Reads decimal or hexadecimal text as 32-bit or 64-bit signed integers. One parser does the work
 * for both widths; the Try functions report failure by their result, and the other two turn it
 * into an EConvertError that keeps the text.
 */
#include "IntText.h"

namespace huetap {

EConvertError::EConvertError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid integer value"), text_(text) {}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the text as a signed integer of `bits` width (32 or 64).
bool parse(const std::string& s, int bits, int64_t& out) {
    // Only leading spaces are skipped; a trailing one reaches the digit loops and fails there.
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    bool hex = false;
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Empty text, or only spaces, a sign or a prefix, is no number.
    if (i == s.size())
        return false;
    uint64_t value = 0;
    if (hex) {
        int significant = 0;
        for (; i < s.size(); ++i) {
            const int d = hexDigit(s[i]);
            if (d < 0)
                return false;
            // Leading zeros don't count towards the 8 or 16 digits allowed, so "$0000000012" fits
            // 32 bits. The limit also keeps the shift below from losing high bits.
            if (value != 0 || d != 0)
                ++significant;
            if (significant > bits / 4)
                return false;
            value = (value << 4) | static_cast<uint64_t>(d);
        }
        // Hexadecimal digits are the bit pattern of the width.
        const int64_t pattern = bits == 32 ? static_cast<int64_t>(static_cast<int32_t>(value))
                                           : static_cast<int64_t>(value);
        // Negating as unsigned avoids signed overflow. "$FFFFFFFF" gives -1 in 32 bits and
        // "-$FFFFFFFF" gives 1; "-$80000000" becomes 2147483648, which the narrowing below wraps
        // back to -2147483648.
        out = negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(pattern)) : pattern;
        if (bits == 32)
            out = static_cast<int32_t>(out);
        return true;
    }
    // The negative range reaches one further than the positive.
    const uint64_t limit = bits == 32 ? (negative ? 0x80000000ULL : 0x7FFFFFFFULL)
                                      : (negative ? 0x8000000000000000ULL : 0x7FFFFFFFFFFFFFFFULL);
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        const uint64_t d = static_cast<uint64_t>(s[i] - '0');
        // Tested before multiplying, so value never passes the limit. For "2147483648" the last
        // step compares 214748364 with (2147483647 - 8) / 10 = 214748363 and fails; with a minus
        // sign the quotient is 214748364 and it passes.
        if (value > (limit - d) / 10)
            return false;
        value = value * 10 + d;
    }
    out = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
    return true;
}

} // namespace

bool TryStrToInt(const std::string& text, int32_t& value) {
    int64_t v = 0;
    if (!parse(text, 32, v))
        return false;
    // Reached only on success, so a failed call leaves the caller's value unchanged.
    value = static_cast<int32_t>(v);
    return true;
}

bool TryStrToInt64(const std::string& text, int64_t& value) {
    return parse(text, 64, value);
}

int32_t StrToInt(const std::string& text) {
    int32_t v = 0;
    if (!TryStrToInt(text, v))
        throw EConvertError(text);
    return v;
}

int64_t StrToInt64(const std::string& text) {
    int64_t v = 0;
    if (!TryStrToInt64(text, v))
        throw EConvertError(text);
    return v;
}

} // namespace huetap
