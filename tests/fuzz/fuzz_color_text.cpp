// Colour text both ways: any text either reads as a colour whose text reads
// back as the same colour, or is refused with EConvertError; and the first
// four bytes as a colour give a text that reads back as that colour.
#include "FuzzInput.h"
#include "search/ColorText.h"
#include "search/IntText.h"

#include <string>

using namespace huetap;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const int32_t color = StringToColor(text);
        if (StringToColor(ColorToString(color)) != color)
            fuzz::disagree("a colour read from text does not survive its own text");
    } catch (const EConvertError&) {
    }
    fuzz::Input in(data, size);
    const auto color = static_cast<int32_t>(in.u32());
    if (StringToColor(ColorToString(color)) != color)
        fuzz::disagree("ColorToString and StringToColor disagree");
    return 0;
}
