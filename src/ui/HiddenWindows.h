#pragma once
// Tells the desktop each time one of the program's windows stops showing, so
// that a backend whose pictures lag behind the screen does not let a search
// find the window where it was.

#include <QObject>

namespace huetap {

class THiddenWindows : public QObject {
public:
    // Watches the application's windows from now on, until `parent` goes.
    explicit THiddenWindows(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace huetap
