// The sub-image search outside some rectangles. The whole buffer is searched
// first: a first place clear of them is the answer at no extra cost. Else
// the search goes on from that place's row, in bands of rows over which the
// barred positions stay the same; each free run of positions in a band is
// copied out and searched, and the band's first place is the earliest of
// the runs' first places.
#include "ImageOutside.h"

#include <algorithm>
#include <cstring>

namespace huetap::detail {

namespace {

bool findIn(const TBDBitmapData& buf, const TBDBitmapData& img, const TBDTolerance* tolerance,
            int32_t& x, int32_t& y) {
    return tolerance ? buf.FindImageSimilar(img, *tolerance, x, y) : buf.FindImage(img, x, y);
}

class Outside {
public:
    Outside(const TBDBitmapData& buf, const TBDBitmapData& img, const TBDTolerance* tolerance,
            const std::vector<ScreenRect>& skip)
        : buf_(buf), img_(img), tolerance_(tolerance), w_(std::max(img.Width(), 1)),
          h_(std::max(img.Height(), 1)), columns_(buf.Width() - w_ + 1),
          rows_(buf.Height() - h_ + 1) {
        for (const ScreenRect& s : skip) {
            // The positions from which the image's place reaches into s.
            const ScreenRect b{clamp(int64_t{s.left} - w_ + 1, columns_),
                               clamp(int64_t{s.top} - h_ + 1, rows_), clamp(s.right, columns_),
                               clamp(s.bottom, rows_)};
            if (b.left < b.right && b.top < b.bottom)
                barred_.push_back(b);
        }
    }

    bool barred(int32_t x, int32_t y) const {
        return std::any_of(barred_.begin(), barred_.end(),
                           [&](const ScreenRect& b) { return b.contains(x, y); });
    }

    // The first free place from row `from` on.
    bool firstFrom(int32_t from, int32_t& x, int32_t& y) {
        std::vector<int32_t> edges{from, rows_};
        for (const ScreenRect& b : barred_)
            for (const int32_t e : {b.top, b.bottom})
                if (e > from && e < rows_)
                    edges.push_back(e);
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        for (size_t i = 0; i + 1 < edges.size() && !failed_; ++i)
            if (firstInBand(edges[i], edges[i + 1], x, y))
                return true;
        return false;
    }

private:
    static int32_t clamp(int64_t v, int32_t most) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::max(most, 0)));
    }

    // Rows top .. bottom - 1 of positions, whose barred columns are the same.
    bool firstInBand(int32_t top, int32_t bottom, int32_t& x, int32_t& y) {
        std::vector<std::pair<int32_t, int32_t>> cut;
        for (const ScreenRect& b : barred_)
            if (b.top <= top && top < b.bottom)
                cut.emplace_back(b.left, b.right);
        std::sort(cut.begin(), cut.end());
        bool found = false;
        int32_t from = 0;
        cut.emplace_back(columns_, columns_);
        for (const auto& [left, right] : cut) {
            // A first place on the band's top row is not beaten by a run further right.
            if (found && y == top)
                break;
            if (from < left)
                found = firstInRun(from, left, top, bottom, x, y, found) || found;
            from = std::max(from, right);
        }
        return found && !failed_;
    }

    // The positions left .. right - 1 of the band; kept when earlier than a
    // place found already.
    bool firstInRun(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t& x,
                    int32_t& y, bool found) {
        if (!copy(left, top, right - left + w_ - 1, bottom - top + h_ - 1)) {
            failed_ = true;
            return false;
        }
        int32_t px = -1;
        int32_t py = -1;
        if (!findIn(part_, img_, tolerance_, px, py))
            return false;
        px += left;
        py += top;
        if (found && (py > y || (py == y && px > x)))
            return false;
        x = px;
        y = py;
        return true;
    }

    bool copy(int32_t left, int32_t top, int32_t width, int32_t height) {
        if (!part_.SetSize(width, height))
            return false;
        for (int32_t j = 0; j < height; ++j)
            std::memcpy(part_.Bits() + static_cast<size_t>(height - 1 - j) *
                                           static_cast<size_t>(part_.LineWidth()),
                        buf_.Row(top + j) + 3 * static_cast<size_t>(left),
                        3 * static_cast<size_t>(width));
        return true;
    }

    const TBDBitmapData& buf_;
    const TBDBitmapData& img_;
    const TBDTolerance* tolerance_;
    int32_t w_, h_;          // the image's place, one pixel at least
    int32_t columns_, rows_; // positions of the place within the buffer
    std::vector<ScreenRect> barred_;
    TBDBitmapData part_;
    bool failed_ = false; // a run could not be copied: no answer is sure
};

} // namespace

bool FindImageOutside(const TBDBitmapData& buf, const TBDBitmapData& img,
                      const TBDTolerance* tolerance, const std::vector<ScreenRect>& skip,
                      int32_t& x, int32_t& y) {
    if (!findIn(buf, img, tolerance, x, y))
        return false;
    Outside search(buf, img, tolerance, skip);
    if (!search.barred(x, y))
        return true;
    const int32_t from = y;
    if (search.firstFrom(from, x, y))
        return true;
    x = y = -1;
    return false;
}

} // namespace huetap::detail
