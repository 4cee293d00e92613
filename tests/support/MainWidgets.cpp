// The test program with a QApplication for the whole run.
#include "Main.h"

#include <QApplication>

int main(int argc, char** argv) {
    return huetap::test::runAllTests<QApplication>(argc, argv);
}
