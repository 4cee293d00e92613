// Base64 text to a stream and on to the BMP loader, as an image job does:
// text that decodes loads or fails cleanly; text that does not is refused
// with std::invalid_argument.
#include "FuzzInput.h"
#include "engine/uObject.h"
#include "search/BitmapData.h"

#include <stdexcept>
#include <string>

using namespace huetap;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<TMemoryStream> stream;
    try {
        stream = Base64ToStream(text);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    if (stream->Position() != stream->Size())
        fuzz::disagree("the stream does not stand at its end");
    stream->SetPosition(0);
    TBDBitmapData image;
    const bool loaded = image.LoadFromStream(stream.get(), -1);
    if (loaded != image.Error().empty())
        fuzz::disagree("the load's result and its error text disagree");
    return 0;
}
