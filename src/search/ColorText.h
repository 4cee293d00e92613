#pragma once
// Colour text: a colour identifier such as "clBlack", or "$" and eight
// upper-case hexadecimal digits of the colour value $00BBGGRR.

#include <cstdint>
#include <string>

namespace huetap {

struct ColorIdent {
    const char* name;
    int32_t value;
};

// The 52 identifiers in table order.
const ColorIdent* ColorIdents(int& count);

std::string ColorToString(int32_t color);
// Throws EConvertError for text that is neither an identifier nor an integer.
int32_t StringToColor(const std::string& text);

} // namespace huetap
