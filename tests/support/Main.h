#pragma once
// The main() of the test programs that need a Qt application for the whole
// run: one per kind (MainCore.cpp, MainWidgets.cpp), chosen by
// huetap_test(... MAIN core|widgets). Offscreen or on a display is the
// runner's choice (QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY).

#include <gtest/gtest.h>

namespace huetap::test {

// The listing (ctest's, at every run) makes no application.
template <class Application> int runAllTests(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    Application app(argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace huetap::test
