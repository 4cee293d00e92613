#pragma once
// The scope overlay on a real X server with a window manager (openbox),
// driven by xdotool: the application with the X11 desktop, and a settings
// frame whose "Capture Scope" opens the overlay.

#include "support/QtApp.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// Xlib after Qt: its macros (Bool, Status) clash with Qt's headers.
#include "X11App.h"

namespace huetap {
class TfmCopy;
class TfrmDefine;
} // namespace huetap

namespace huetap::test {

// What the overlay's inverting flips: the top bit of each channel.
constexpr uint32_t kFlipped = 0x808080;

class X11Overlay : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // xdotool with the given commands, started without waiting for it.
    void xdotool(const QString& commands);
    // Presses "Capture Scope"; `act` runs once the overlay is on the screen.
    // An overlay still open after the deadline is closed and fails the test.
    void Capture(const std::function<void(TfmCopy&)>& act);
    // The texts of the edge boxes: left, top, right, bottom.
    QStringList Edges() const;

    QObject xdotools;
    std::unique_ptr<QWidget> window;
    TfrmDefine* frame = nullptr;
};

XWindowAttributes AttributesOf(Window w);

} // namespace huetap::test
