#include "uObject.h"

#include <QByteArray>

#include <stdexcept>
#include <string_view>

namespace huetap {

namespace {

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// Groups of four characters of the standard alphabet, "=" only to fill the
// last group. Qt's strict mode alone lets unpadded text through.
void CheckBase64(std::string_view text) {
    if (text.size() % 4 != 0)
        throw std::invalid_argument("base64 text length is not a multiple of four");
    const size_t pad = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    for (size_t i = 0; i + pad < text.size(); ++i)
        if (!IsBase64Char(text[i]))
            throw std::invalid_argument("base64 text holds a character outside its alphabet");
}

} // namespace

std::unique_ptr<TMemoryStream> Base64ToStream(const std::string& text) {
    CheckBase64(text);
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())),
        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::invalid_argument("base64 text cannot be decoded");
    const QByteArray& bytes = *decoded;
    auto stream =
        std::make_unique<TMemoryStream>(std::vector<uint8_t>(bytes.cbegin(), bytes.cend()));
    stream->SetPosition(stream->Size());
    return stream;
}

TBDBitmapData* TMouseObj::GetImage() {
    if (FImage)
        return FImage.get();
    if (FImageData.empty())
        return nullptr;
    auto stream = Base64ToStream(FImageData);
    stream->SetPosition(0);
    FImage = std::make_unique<TBDBitmapData>();
    // The result is not looked at: a failed load is cached as it stands and
    // its Error() says why.
    FImage->LoadFromStream(stream.get(), -1);
    return FImage.get();
}

} // namespace huetap
