// The QApplication of a test program; see QtApp.h.
#include "support/QtApp.h"

namespace huetap::test {

void QtApp::SetUp() {
    static int argc = 1;
    static char name[] = "huetap_test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
}

void QtApp::TearDown() {
    app_.reset();
}

bool RegisterEnvironment(::testing::Environment* environment) {
    ::testing::AddGlobalTestEnvironment(environment);
    return true;
}

} // namespace huetap::test
