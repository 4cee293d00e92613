#include "Peers.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace huetap::bench {

namespace {

// The buffer as it lies in memory: rows bottom-up, blue, green, red.
cv::Mat view(const TBDBitmapData& buf) {
    return cv::Mat(buf.Height(), buf.Width(), CV_8UC3, const_cast<uint8_t*>(buf.Bits()),
                   static_cast<size_t>(buf.LineWidth()));
}

cv::Scalar channels(uint32_t color, int32_t offset) {
    auto ch = [&](int shift) { return std::clamp<int>((color >> shift & 0xFF) + offset, 0, 255); };
    return cv::Scalar(ch(0), ch(8), ch(16));
}

} // namespace

bool OpenCvFindColor(const TBDBitmapData& buf, uint32_t color, int32_t tolerance, int32_t& x,
                     int32_t& y) {
    // Kept between calls, as a caller in a loop would keep them.
    thread_local cv::Mat mask;
    thread_local std::vector<cv::Point> points;
    cv::inRange(view(buf), channels(color, -tolerance), channels(color, tolerance), mask);
    cv::findNonZero(mask, points);
    if (points.empty()) {
        x = y = -1;
        return false;
    }
    // Points come in memory order; the uppermost screen row is the last
    // memory row, and its leftmost point is the first of that row.
    const int row = points.back().y;
    auto first = points.end();
    while (first != points.begin() && (first - 1)->y == row)
        --first;
    x = first->x;
    y = buf.Height() - 1 - row;
    return true;
}

bool OpenCvFindImage(const TBDBitmapData& buf, const TBDBitmapData& image, int32_t& x, int32_t& y) {
    thread_local cv::Mat result;
    // Both upside down in memory, so the positions match as they would
    // upright; only the row of the answer needs turning.
    cv::matchTemplate(view(buf), view(image), result, cv::TM_SQDIFF);
    double least = 0;
    cv::Point where;
    cv::minMaxLoc(result, &least, nullptr, &where);
    if (least >= 0.5 * 3 * image.Width() * image.Height()) {
        x = y = -1;
        return false;
    }
    x = where.x;
    y = buf.Height() - image.Height() - where.y;
    return true;
}

void OpenCvSetUp() {
    cv::setNumThreads(1);
}

const char* OpenCvVersion() {
    return CV_VERSION;
}

} // namespace huetap::bench
