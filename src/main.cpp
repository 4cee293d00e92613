// Program entry: the desktop services, the screen size, then the main window.
#include "platform/Desktop.h"
#include "search/BitmapData.h"
#include "ui/uMain2.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Huetap"));

    std::string error;
    auto desktop = huetap::createPlatformDesktop(error);
    if (!desktop) {
        // Without the desktop services nothing could be read or clicked: say
        // so plainly instead of clicking blind.
        std::fprintf(stderr, "huetap: %s\n", error.c_str());
        QMessageBox::critical(nullptr, QStringLiteral("Huetap"), QString::fromStdString(error));
        return 1;
    }
    huetap::setDesktop(std::move(desktop));
    huetap::ReadScreenSize();

    int result = 0;
    {
        huetap::TMainForm form;
        form.show();
        result = QApplication::exec();
    }
    huetap::setDesktop(nullptr); // releases the hotkeys and the X connection
    return result;
}
