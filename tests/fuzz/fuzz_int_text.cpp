// Integer text, 32 and 64 bit: the throwing and the trying conversion agree,
// a refusal carries the text, and the decimal text of a value read reads
// back as the value.
#include "FuzzInput.h"
#include "search/IntText.h"

#include <string>

using namespace huetap;

namespace {

template <typename T, typename Throwing, typename Trying>
void agree(const std::string& text, Throwing convert, Trying tryConvert) {
    T tried = 0;
    const bool ok = tryConvert(text, tried);
    try {
        const T value = convert(text);
        if (!ok || value != tried)
            fuzz::disagree("the throwing and the trying conversion disagree");
        if (convert(std::to_string(value)) != value)
            fuzz::disagree("a value does not read back from its decimal text");
    } catch (const EConvertError& e) {
        if (ok)
            fuzz::disagree("refused by the throwing conversion, taken by the trying one");
        if (e.text() != text)
            fuzz::disagree("the error does not carry the text");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    agree<int32_t>(text, StrToInt, TryStrToInt);
    agree<int64_t>(text, StrToInt64, TryStrToInt64);
    return 0;
}
