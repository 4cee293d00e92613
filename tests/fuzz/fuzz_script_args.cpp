// The decoding of the scripts' dictionaries (SetSettings, FindColor,
// FindImage, Run) on any keys, signatures and contents, including values
// whose content does not fit their signature: every call is decoded or
// refused with a message, never both; what SetSettings takes reads back
// through GetSettings' encoding unchanged; a job that Run takes has every
// code in its range and an image where it searches for one.
#include "FuzzInput.h"
#include "engine/uObject.h"
#include "remote/ScriptArgs.h"

#include <QString>

#include <array>
#include <string>

using namespace huetap;

namespace {

// The draw is k % 22 in dictOf. The last two entries, an empty key and "Color", which differs from
// "color" only in its capital, put keys that almost match in front of the decoders.
const std::array<const char*, 22> kKeys = {"color",       "similarity",    "part_screen",
                                           "scope",       "button",        "action",
                                           "stop_mode",   "stop_count",    "start_hotkey",
                                           "stop_hotkey", "interval_mode", "interval_ms",
                                           "random_ms",   "target",        "image",
                                           "point",       "start_at",      "start_after_s",
                                           "after_click", "interval",      "",
                                           "Color"};
// dictOf gives "i", "b" and "x" one number, the pairs and fours two or four, "s" a text and "ay"
// bytes. "a{sv}" gets nothing unless the count is drawn at random.
const std::array<const char*, 8> kSignatures = {"i",    "b",      "s", "ay",
                                                "(ii)", "(iiii)", "x", "a{sv}"};
const std::array<const char*, 24> kWords = {
    "left",      "right", "middle",   "single", "double", "down",  "up",      "command",
    "count",     "fixed", "random",   "F1",     "F12",    "F13",   "#00FF00", "clRed",
    "$000000FF", "12:00", "23:59:59", "24:00",  "color",  "image", "point",   "return_and_click"};

// Half of the first bytes pick a word; the others give a length in steps of three, from 0 to 381
// characters. So 130 makes a text of (130 - 128) * 3 = 6 characters.
QString textOf(fuzz::Input& in) {
    const uint8_t n = in.byte();
    if (n < 128)
        return QString::fromLatin1(kWords[n % kWords.size()]);
    QString t;
    // The 95 values run from the space to '~', so free text is printable ASCII only.
    for (int i = 0, len = (n - 128) * 3; i < len; ++i)
        t += QChar(static_cast<char16_t>(' ' + in.byte() % 95));
    return t;
}

// A small 24-bit BMP from the input, or raw bytes.
QByteArray bytesOf(fuzz::Input& in) {
    QByteArray b;
    // An odd byte gives up to 510 raw bytes, which need not be an image at all; an even one builds
    // a file with a proper header.
    if (in.byte() % 2) {
        for (int i = 0, n = in.byte() * 2; i < n; ++i)
            b.append(static_cast<char>(in.byte()));
        return b;
    }
    TBDBitmapData image;
    const int32_t w = in.range(1, 4), h = in.range(1, 3);
    image.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            image.SetPixel(x, y, in.u32() & 0xFFFFFF);
    // BMP fields are little-endian whatever the host: le(54, 4) appends 54, 0, 0, 0.
    const auto le = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.append(static_cast<char>(v >> (8 * i)));
    };
    b.append("BM");
    // The headers take 14 + 40 = 54 bytes, so the pixels start at 54 and the file's size is that
    // plus the pixel bytes.
    le(static_cast<uint32_t>(54 + image.Size()), 4);
    le(0, 4);
    le(54, 4);
    le(40, 4);
    le(static_cast<uint32_t>(w), 4);
    le(static_cast<uint32_t>(h), 4);
    le(1, 2);
    le(24, 2);
    le(0, 4);
    // These 20 zero bytes fill the rest of the 40-byte info header; without them the pixels would
    // not start at the offset written above.
    b.append(QByteArray(20, '\0'));
    b.append(reinterpret_cast<const char*>(image.Bits()), image.Size());
    return b;
}

ScriptDict dictOf(fuzz::Input& in) {
    ScriptDict d;
    // Up to 39 entries, and nothing keeps a key from coming twice, so the decoders also see
    // duplicates.
    for (int i = 0, n = in.byte() % 40; i < n; ++i) {
        ScriptEntry e;
        const uint8_t k = in.byte();
        e.key = k < 240 ? QString::fromLatin1(kKeys[k % kKeys.size()]) : textOf(in);
        e.value.signature = QString::fromLatin1(kSignatures[in.byte() % kSignatures.size()]);
        const QString& s = e.value.signature;
        // The size test takes in "s" as well, so a text value usually carries one number beside
        // its text.
        std::size_t count = s == QLatin1String("(iiii)") ? 4
                            : s == QLatin1String("(ii)") ? 2
                            : s.size() == 1              ? 1
                                                         : 0;
        const uint8_t c = in.byte();
        // The count becomes 0 to 5 and may still fit by chance: 0x85 is 133, which gives 1, too
        // few for "(iiii)" but right for "i". Text and bytes below keep following the signature.
        if (c & 0x80) // a content that does not fit the signature
            count = c % 6;
        for (std::size_t j = 0; j < count; ++j)
            e.value.numbers.push_back(static_cast<int32_t>(in.u32()));
        if (s == QLatin1String("s"))
            e.value.text = textOf(in);
        if (s == QLatin1String("ay"))
            e.value.bytes = bytesOf(in);
        d.push_back(std::move(e));
    }
    return d;
}

template <typename Out, typename Decode> bool decoded(Decode decode, Out& out) {
    QString error;
    const bool ok = decode(out, error);
    // A success must leave the message empty and a refusal must fill it; either mismatch is
    // reported. A refusal with its message is a normal outcome, and the callers simply stop there.
    if (ok != error.isEmpty())
        fuzz::disagree("a call both taken and refused, or neither");
    return ok;
}

void checkSettings(const ScriptDict& d) {
    PanelSettings s;
    if (!decoded([&](PanelSettings& o, QString& e) { return DecodeSettings(d, o, e); }, s))
        return;
    PanelSettings again;
    // The first decoding succeeded, so its own encoding has to be accepted too; a refusal here is
    // a disagreement, unlike the one above.
    if (!decoded(
            [&](PanelSettings& o, QString& e) { return DecodeSettings(EncodeSettings(s), o, e); },
            again))
        fuzz::disagree("settings taken do not read back");
    // Compares the number of encoded entries and these four fields; a change in another field goes
    // unnoticed unless it alters that number.
    if (EncodeSettings(again).size() != EncodeSettings(s).size() || again.color != s.color ||
        again.scope != s.scope || again.randomMs != s.randomMs || again.intervalMs != s.intervalMs)
        fuzz::disagree("settings changed on the way back");
}

void checkRun(const ScriptDict& d) {
    RunRequest r;
    if (!decoded([&](RunRequest& o, QString& e) { return DecodeRun(d, o, e); }, r))
        return;
    TMouseObj job;
    FillJob(r, job);
    // Each bound is the highest code accepted, so a new mode in the job needs its bound raised
    // here.
    if (job.FPointMode > 3 || job.FButton > 2 || job.FAction > 3 || job.FAfterClick > 2 ||
        job.FStartMode > 2)
        fuzz::disagree("a code out of its range");
    if (job.FIntervalMode == 0 && job.FInterval < 1)
        fuzz::disagree("a fixed interval without a pause");
    // Equal bounds pass, as with 50 and 50: the range then holds one value.
    if (job.FIntervalMode == 1 && (job.FRandMin < 0 || job.FRandMax < job.FRandMin))
        fuzz::disagree("random bounds the wrong way");
    if (job.FPointMode == 3 &&
        (!job.FImage || job.FImageData.empty() || !job.FImage->Error().empty()))
        fuzz::disagree("an image job without its image");
    // Right and bottom lie just outside the scope, so left 5 and right 6 is one column, while 5
    // and 5 is none.
    if (job.FPartScreen && (job.FScopeRight <= job.FScopeLeft || job.FScopeBottom <= job.FScopeTop))
        fuzz::disagree("a scope with no pixel");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const ScriptDict d = dictOf(in);
    checkSettings(d);
    // The same dictionary is decoded as a colour search and as an image search, and a success must
    // bring the target of its own kind.
    for (const bool image : {false, true}) {
        FindRequest f;
        if (decoded([&](FindRequest& o, QString& e) { return DecodeFind(d, image, o, e); }, f) &&
            (image ? !f.image : f.color.empty()))
            fuzz::disagree("a search without its target");
    }
    checkRun(d);
    return 0;
}
