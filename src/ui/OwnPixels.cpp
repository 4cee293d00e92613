#include "OwnPixels.h"

#include <QImage>
#include <QPixmap>

#include <cmath>
#include <cstring>
#include <optional>

namespace huetap {

namespace {

// The window's content as it renders now at its device pixel ratio; none at
// a fractional ratio, where the compositor resamples the buffer and none of
// its pixels reach the screen one to one (such a window stays unknown).
std::optional<RenderedWindow> renderingOf(QWidget& w) {
    const QImage image = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = image.devicePixelRatio();
    const int scale = static_cast<int>(std::lround(ratio));
    if (image.isNull() || scale < 1 || std::abs(ratio - scale) > 1e-6)
        return std::nullopt;
    RenderedWindow r;
    r.width = image.width();
    r.height = image.height();
    r.scale = scale;
    r.pixels.resize(static_cast<size_t>(r.width) * static_cast<size_t>(r.height));
    for (int y = 0; y < r.height; ++y)
        std::memcpy(r.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(r.width),
                    image.constScanLine(y), static_cast<size_t>(r.width) * sizeof(uint32_t));
    return r;
}

// The window's frame around its content found at `at`: Qt's own
// decorations, where it draws them, lie in the frame's margins.
ScreenRect frameAround(const QWidget& w, const ScreenPoint& at) {
    const QRect g = w.geometry();
    const QRect f = w.frameGeometry();
    return {at.x - (g.left() - f.left()), at.y - (g.top() - f.top()),
            at.x + g.width() + (f.x() + f.width() - g.x() - g.width()),
            at.y + g.height() + (f.y() + f.height() - g.y() - g.height())};
}

} // namespace

const WindowFinder* TOwnPixels::finderFor(QWidget& w) {
    std::optional<RenderedWindow> now = renderingOf(w);
    if (!now) {
        finders_.erase(&w);
        return nullptr;
    }
    const auto it = finders_.find(&w);
    if (it != finders_.end() && it->second.window() == *now)
        return &it->second;
    if (it != finders_.end())
        finders_.erase(it);
    return &finders_.emplace(&w, WindowFinder(std::move(*now))).first->second;
}

std::vector<ScreenRect> TOwnPixels::find(const std::vector<QPointer<QWidget>>& windows,
                                         const ScreenPixels& picture) {
    std::map<const QWidget*, WindowFinder> kept;
    std::vector<ScreenRect> found;
    for (const QPointer<QWidget>& w : windows) {
        if (!w || !w->isVisible())
            continue;
        const WindowFinder* finder = finderFor(*w);
        if (!finder)
            continue;
        if (const std::optional<ScreenPoint> at = finder->findIn(picture))
            found.push_back(frameAround(*w, *at));
        kept.insert(finders_.extract(w.data()));
    }
    finders_ = std::move(kept); // those of windows gone or hidden are dropped
    return found;
}

} // namespace huetap
