#pragma once
// Shared by the settings frame tests: a frame on the fake desktop. The
// program's QApplication is its main's (huetap_test's MAIN widgets).

#include "platform/fake/FakeDesktop.h"
#include "search/BitmapData.h"
#include "ui/uFRMDefine.h"
#include "ui/uMain2.h"

#include "support/QtApp.h"

#include <gtest/gtest.h>
#include <memory>

namespace huetap::test {

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReadScreenSize();
        frame = std::make_unique<TfrmDefine>();
    }
    void TearDown() override { frame.reset(); }

    FakeDesktopScope fake{1024, 768, 0x000000u};
    FakeDesktop* desk = fake.get();
    std::unique_ptr<TfrmDefine> frame;
};

} // namespace huetap::test
