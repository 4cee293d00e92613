#pragma once
// A 1920 x 1080 fake desktop installed for the duration of a test.

#include "platform/fake/FakeDesktop.h"
#include "search/BitmapData.h"

#include <gtest/gtest.h>

namespace huetap::test {

class FakeScreen : public testing::Test {
protected:
    static constexpr uint32_t kBackground = 0x00F0F0F0;

    void SetUp() override { ReadScreenSize(); }

    // Gives every screen pixel its own colour value, from its position.
    void paintCoordinates() {
        for (int32_t y = 0; y < 1080; ++y)
            for (int32_t x = 0; x < 1920; ++x)
                screen->setPixel(x, y, coordinateColour(x, y));
    }
    static uint32_t coordinateColour(int32_t x, int32_t y) {
        return static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 11);
    }

    FakeDesktopScope fake{1920, 1080, kBackground};
    FakeDesktop* screen = fake.get();
};

} // namespace huetap::test
