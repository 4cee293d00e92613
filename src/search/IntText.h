#pragma once
// Text to integer, as the settings panel and the colour text read numbers:
// optional leading blanks, an optional sign, then decimal digits or, after
// "$", "x", "X", "0x" or "0X", hexadecimal digits taken as the bit pattern.
// Nothing may follow the digits.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace huetap {

// The conversion error; its message is "'<text>' is not a valid integer value".
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string& text);
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

int32_t StrToInt(const std::string& text);   // 32-bit; throws EConvertError
int64_t StrToInt64(const std::string& text); // 64-bit; throws EConvertError
bool TryStrToInt(const std::string& text, int32_t& value);
bool TryStrToInt64(const std::string& text, int64_t& value);

} // namespace huetap
