#pragma once
// The program's icon: one drawing, used by the window and the tray (AppIcon)
// and rendered to the installed icon files by desktop/IconRender.cpp.
#include <QIcon>

class QPainter;

namespace huetap {

// Paints the icon into the square (0, 0, size, size) of the painter.
void PaintAppIcon(QPainter& p, qreal size);

// The picture drawn at 16, 32, 48, 64 and 128 pixels.
QIcon AppIcon();
// The same with a green "play" mark in its lower right corner: a run goes on.
QIcon RunningAppIcon();

} // namespace huetap
