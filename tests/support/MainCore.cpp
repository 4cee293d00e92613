// The test program with a QCoreApplication for the whole run.
#include "Main.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    return huetap::test::runAllTests<QCoreApplication>(argc, argv);
}
