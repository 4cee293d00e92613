#pragma once
#include <QIcon>

namespace huetap {

// The program's icon: one picture drawn at 16, 32, 48, 64 and 128 pixels.
QIcon AppIcon();

} // namespace huetap
