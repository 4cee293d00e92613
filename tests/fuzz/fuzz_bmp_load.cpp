// The BMP loader on any bytes, then a colour and an image search on what it
// loaded: the colour of its first pixel, and the picture found in itself.
#include "FuzzInput.h"
#include "SearchCheck.h"
#include "search/BitmapData.h"

using namespace huetap;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream stream(std::vector<uint8_t>(data, data + size));
    TBDBitmapData buf;
    if (!buf.LoadFromStream(&stream, -1) || buf.Width() == 0 || buf.Height() == 0)
        return 0;
    const uint32_t first = buf.Pixel(0, 0);
    int32_t x = -1, y = -1;
    if (!buf.FindColor(first, x, y) || y != 0 || x != 0)
        fuzz::disagree("the first pixel's colour is not found at the first pixel");
    fuzz::sameAsReference(buf, buf, first, TBDTolerance{2, 2, 2});
    return 0;
}
