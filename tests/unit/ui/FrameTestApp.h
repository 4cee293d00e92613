/*
 * Holds the Qt application and the fixture that settings frame tests build on. A namespace-scope
 * initialiser registers a gtest environment, so including the header is enough to have a
 * QApplication created before the first test and destroyed after the last. Each test then gets a
 * fake 1024 by 768 desktop, installed first, and a new frame on it; teardown destroys the frame
 * before it removes the desktop.
 */
#pragma once
// Shared by the settings frame tests: one QApplication for the whole test
// program, and a frame on the fake desktop.

#include "platform/fake/FakeDesktop.h"
#include "search/BitmapData.h"
#include "ui/uFRMDefine.h"
#include "ui/uMain2.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '"' << l.join("\", \"").toStdString() << '"';
}

namespace huetap::test {

class QtApp : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv, so they must outlive it; plain locals
        // would dangle once SetUp returns.
        static int argc = 1;
        static char name[] = "frame_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

// Inline, so the environment is registered once however many test files include this; gtest takes
// ownership of it.
inline const bool qtAppRegistered = [] {
    ::testing::AddGlobalTestEnvironment(new QtApp);
    return true;
}();

inline void ApplyMainWindowOverrides(TfrmDefine& frame) {
    ApplyMainWindowSettings(frame);
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto fake = std::make_unique<FakeDesktop>(1024, 768, 0x000000);
        desk = fake.get();
        setDesktop(std::move(fake));
        ReadScreenSize();
        frame = std::make_unique<TfrmDefine>();
    }
    void TearDown() override {
        frame.reset();
        setDesktop(nullptr);
    }

    FakeDesktop* desk = nullptr;
    std::unique_ptr<TfrmDefine> frame;
};

} // namespace huetap::test
