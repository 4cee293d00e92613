/*
 * Turns a pixel of one stream into pointer moves: an absolute one, and a relative one for whatever
 * the absolute one cannot reach. The rule given to movesTo decides whether the target is aimed at
 * in stream pixels or in logical points; kdeMotionRule picks between the two rules that use
 * points. Those need logical sizes, which placeOutputs fills in by matching streams to outputs, so
 * it has to run first where the streams lack them. An empty result means the target could not be
 * aimed at.
 */
#include "PointerMotion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace huetap {

namespace {

// Where the absolute motion goes: `base` is the stream it names, (x, y) the
// target in its units, `box` what the portal lets through and lands on the
// stream's own output, `unit` the absolute units of one logical point.
struct Aim {
    size_t base = 0;
    double x = 0, y = 0;
    double boxWidth = 0, boxHeight = 0;
    // Stays 1 for aimInPoints, whose target is already in logical points; aimInPixels sets pixels
    // per portal unit.
    double unitX = 1, unitY = 1;
};

bool knownLogical(const MotionStream& s) {
    return s.logicalWidth > 0 && s.logicalHeight > 0;
}

bool aimInPixels(const MotionStream& s, const StreamPoint& target, Aim& aim) {
    if (s.portalWidth <= 0 || s.portalHeight <= 0)
        return false;
    aim = {target.stream,
           static_cast<double>(target.x),
           static_cast<double>(target.y),
           static_cast<double>(s.portalWidth),
           static_cast<double>(s.portalHeight),
           static_cast<double>(s.pixelWidth) / s.portalWidth,
           static_cast<double>(s.pixelHeight) / s.portalHeight};
    return true;
}

// Logical points from the base stream's output, the target's pixel scaled
// to its own output's logical size.
bool aimInPoints(const std::vector<MotionStream>& streams, size_t base, const StreamPoint& target,
                 Aim& aim) {
    const MotionStream& s = streams[target.stream];
    const MotionStream& b = streams[base];
    if (!knownLogical(s) || !knownLogical(b))
        return false;
    // An output at logicalX 1920, 1280 points and 1920 pixels wide, puts pixel 960 at 1920 + 960 *
    // 1280 / 1920 = 2560. movesTo() has already ruled out a pixel size of zero.
    const double x = s.logicalX + static_cast<double>(target.x) * s.logicalWidth / s.pixelWidth;
    const double y = s.logicalY + static_cast<double>(target.y) * s.logicalHeight / s.pixelHeight;
    // The portal checks against the size it announced (pixels on KDE).
    const int32_t w = b.portalWidth > 0 ? std::min(b.logicalWidth, b.portalWidth) : b.logicalWidth;
    const int32_t h =
        b.portalHeight > 0 ? std::min(b.logicalHeight, b.portalHeight) : b.logicalHeight;
    // Measured from the base output's corner, so a target on another output can be negative or lie
    // beyond the box.
    aim = {base, x - b.logicalX, y - b.logicalY, static_cast<double>(w), static_cast<double>(h)};
    return true;
}

// Inside [0, size) as it is, else the nearest whole point inside.
double within(double v, double size) {
    // Needs size >= 1, which movesTo() checks. With size 1920, 1919.5 stays and 1920 becomes 1919.
    return v < 0 ? 0 : v >= size ? size - 1 : v;
}

bool samePixels(const MotionStream& s, const OutputGeometry& o) {
    return std::abs(o.width * o.scale - s.pixelWidth) < 0.5 &&
           std::abs(o.height * o.scale - s.pixelHeight) < 0.5;
}

// Fractional scales: the pixels' aspect, within a pixel's rounding.
bool sameShape(const MotionStream& s, const OutputGeometry& o) {
    // Cross products compare the aspects without dividing: 2560x1440 pixels against 1707x960
    // points gives 2457600 - 2458080 = -480, within the 2560 allowed.
    const int64_t cross = int64_t{s.pixelWidth} * o.height - int64_t{s.pixelHeight} * o.width;
    return o.width <= s.pixelWidth && o.height <= s.pixelHeight &&
           std::abs(cross) <= std::max<int64_t>(s.pixelWidth, s.pixelHeight);
}

} // namespace

MotionRule kdeMotionRule(const std::string& supportInformation) {
    const std::string label = "KWin version: ";
    const size_t at = supportInformation.find(label);
    if (at == std::string::npos)
        return MotionRule::FromLastStream;
    // major.minor[.patch]; strtol saturates on absurd numbers
    const char* p = supportInformation.c_str() + at + label.size();
    long part[3] = {0, 0, 0};
    int parts = 0;
    // The digit test keeps strtol from accepting spaces or a sign. A missing patch stays 0, so
    // "5.27" counts as 5.27.0.
    while (parts < 3 && *p >= '0' && *p <= '9') {
        char* end = nullptr;
        part[parts++] = std::strtol(p, &end, 10);
        if (*end != '.')
            break;
        p = end + 1;
    }
    if (parts < 2)
        return MotionRule::FromLastStream;
    // 5.27.8 and 6.0 give LogicalPoints, 5.27.7 gives FromLastStream, as does a version that
    // cannot be read.
    const bool fixed =
        part[0] > 5 || (part[0] == 5 && (part[1] > 27 || (part[1] == 27 && part[2] >= 8)));
    return fixed ? MotionRule::LogicalPoints : MotionRule::FromLastStream;
}

bool placeOutputs(std::vector<MotionStream>& streams, const std::vector<OutputGeometry>& outputs) {
    std::vector<bool> taken(outputs.size(), false);
    std::vector<size_t> chosen;
    for (const MotionStream& s : streams) {
        size_t found = outputs.size();
        // All free outputs are tried for an exact pixel match before the looser shape match. Equal
        // outputs are handed out in list order, since a taken one is skipped.
        for (const auto& fits : {samePixels, sameShape}) {
            for (size_t i = 0; i < outputs.size() && found == outputs.size(); ++i)
                if (!taken[i] && fits(s, outputs[i]))
                    found = i;
            if (found != outputs.size())
                break;
        }
        if (found == outputs.size() || outputs[found].width <= 0 || outputs[found].height <= 0)
            return false;
        taken[found] = true;
        chosen.push_back(found);
    }
    // Written only once every stream has an output, so a failure leaves the streams unchanged.
    for (size_t i = 0; i < streams.size(); ++i) {
        const OutputGeometry& o = outputs[chosen[i]];
        streams[i].logicalX = o.x;
        streams[i].logicalY = o.y;
        streams[i].logicalWidth = o.width;
        streams[i].logicalHeight = o.height;
    }
    return true;
}

std::vector<PointerMove> movesTo(MotionRule rule, const std::vector<MotionStream>& streams,
                                 const StreamPoint& target) {
    if (target.stream >= streams.size())
        return {};
    const MotionStream& s = streams[target.stream];
    if (s.pixelWidth <= 0 || s.pixelHeight <= 0)
        return {};
    Aim aim;
    const bool known =
        rule == MotionRule::StreamPixels
            ? aimInPixels(s, target, aim)
            : aimInPoints(streams,
                          rule == MotionRule::FromLastStream ? streams.size() - 1 : target.stream,
                          target, aim);
    if (!known || aim.boxWidth < 1 || aim.boxHeight < 1)
        return {};
    const double ax = within(aim.x, aim.boxWidth), ay = within(aim.y, aim.boxHeight);
    std::vector<PointerMove> moves{{false, streams[aim.base].node, ax, ay}};
    // The remainder starts from where the absolute move lands, so it must come second. With
    // StreamPixels, 3840 pixels and a portal width of 1920, unitX is 2: target 3000 is held at
    // 1919, and the rest is 1081 / 2 = 540.5.
    if (ax != aim.x || ay != aim.y)
        moves.push_back({true, 0, (aim.x - ax) / aim.unitX, (aim.y - ay) / aim.unitY});
    return moves;
}

} // namespace huetap
