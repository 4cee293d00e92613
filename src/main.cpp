#include "platform/Desktop.h"
#include "search/BitmapData.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::string error;
    auto d = huetap::createPlatformDesktop(error);
    if (!d) {
        std::fprintf(stderr, "huetap: %s\n", error.c_str());
        return 1;
    }
    huetap::setDesktop(std::move(d));
    huetap::ReadScreenSize();
    std::printf("huetap: screen %d x %d\n", huetap::ScreenWidth, huetap::ScreenHeight);
    return 0;
}
