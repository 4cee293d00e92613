// The pointer motion on any sizes the portal, PipeWire and the program's
// screens might give (negative, zero, huge), any target pixel and any text
// where KWin's version should be: nothing overflows (the sanitizer's part),
// an absolute motion is always one the portal lets through (inside the size
// it announced for the stream named), no coordinate is NaN or infinite, and a
// match of screens gives each stream a screen of its own.
#include "FuzzInput.h"
#include "platform/portal/PointerMotion.h"

#include <cmath>
#include <string>
#include <vector>

using namespace huetap;

namespace {

int32_t sizeFrom(fuzz::Input& in) {
    switch (in.byte() % 4) {
    case 0:
        return static_cast<int32_t>(in.u32()); // anything
    case 1:
        return in.range(-2, 4);
    default:
        return 100 * in.range(1, 40);
    }
}

// A place: mostly near the layout, sometimes anything.
int32_t place(fuzz::Input& in) {
    return in.byte() & 1 ? static_cast<int32_t>(in.u32()) : in.range(0, 80) * 100 - 4000;
}

// Pixels as a scale of the announced size, or anything.
int32_t pixels(fuzz::Input& in, int32_t announced) {
    const int64_t scaled = int64_t{announced} * in.range(1, 3);
    return in.byte() & 1 && scaled == static_cast<int32_t>(scaled) ? static_cast<int32_t>(scaled)
                                                                   : sizeFrom(in);
}

MotionStream stream(fuzz::Input& in) {
    MotionStream s;
    s.node = in.byte();
    s.portalWidth = sizeFrom(in);
    s.portalHeight = sizeFrom(in);
    s.pixelWidth = pixels(in, s.portalWidth);
    s.pixelHeight = pixels(in, s.portalHeight);
    s.logicalX = place(in);
    s.logicalY = place(in);
    s.logicalWidth = sizeFrom(in);
    s.logicalHeight = sizeFrom(in);
    return s;
}

void checkMoves(MotionRule rule, const std::vector<MotionStream>& streams,
                const StreamPoint& target) {
    const std::vector<PointerMove> moves = movesTo(rule, streams, target);
    if (moves.size() > 2)
        fuzz::disagree("more than one absolute and one relative motion");
    for (size_t i = 0; i < moves.size(); ++i) {
        const PointerMove& m = moves[i];
        if (!std::isfinite(m.x) || !std::isfinite(m.y))
            fuzz::disagree("a coordinate that is no number");
        if (m.relative != (i == 1))
            fuzz::disagree("not an absolute motion first, then a relative one");
        if (m.relative)
            continue;
        bool admitted = false; // by a stream of that node (nodes may repeat here)
        for (const MotionStream& s : streams)
            admitted |= s.node == m.node && m.x >= 0 && m.y >= 0 &&
                        (s.portalWidth <= 0 || m.x < s.portalWidth) &&
                        (s.portalHeight <= 0 || m.y < s.portalHeight);
        if (!admitted)
            fuzz::disagree("an absolute motion the portal refuses");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t length) {
    fuzz::Input in(data, length);
    std::vector<MotionStream> streams(in.range(0, 3));
    for (MotionStream& s : streams)
        s = stream(in);
    std::vector<OutputGeometry> outputs(in.range(0, 3));
    for (OutputGeometry& o : outputs)
        o = {place(in), place(in), sizeFrom(in), sizeFrom(in), in.range(0, 40) / 8.0};
    std::vector<MotionStream> placed = streams;
    if (placeOutputs(placed, outputs) && streams.size() > outputs.size())
        fuzz::disagree("two streams on one screen");
    const StreamPoint target{static_cast<size_t>(in.range(0, 3)), sizeFrom(in), sizeFrom(in)};
    for (MotionRule rule :
         {MotionRule::StreamPixels, MotionRule::LogicalPoints, MotionRule::FromLastStream}) {
        checkMoves(rule, streams, target);
        checkMoves(rule, placed, target);
    }
    std::string text;
    while (in.left() > 0)
        text.push_back(static_cast<char>(in.byte()));
    const MotionRule rule = kdeMotionRule(text);
    if (rule != MotionRule::LogicalPoints && rule != MotionRule::FromLastStream)
        fuzz::disagree("KWin's text gave GNOME's rule");
    return 0;
}
