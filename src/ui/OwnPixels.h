#pragma once
// The program's windows whose places the desktop does not tell (Wayland),
// found in a search's capture by their own pixels: each is rendered as it
// shows now and looked for in the picture (search/WindowPixels.h).

#include "platform/Desktop.h"
#include "search/WindowPixels.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

namespace huetap {

class TOwnPixels {
public:
    // The screen rectangles, frames included, of those of `windows` that
    // the picture shows.
    std::vector<ScreenRect> find(const std::vector<QPointer<QWidget>>& windows,
                                 const ScreenPixels& picture);

private:
    // The last rendering of each window and what was made of it: made
    // again only when the window looks different.
    const WindowFinder* finderFor(QWidget& w);
    std::map<const QWidget*, WindowFinder> finders_;
};

} // namespace huetap
