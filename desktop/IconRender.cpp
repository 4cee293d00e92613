// Build-time tool: renders the program's icon drawing (src/ui/AppIcon.cpp)
// into the icon theme's files, so that the menu, the window and the tray show
// one picture from one source.
//   huetap-icon-render <dir> <app-id> <size>...
// writes <dir>/<size>x<size>/apps/<app-id>.png for each size and
// <dir>/scalable/apps/<app-id>.svg.
#include "ui/AppIcon.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QString>
#include <QSvgGenerator>
#include <cstdio>

namespace {

constexpr int kSvgSize = 64; // the drawing's own grid

bool makeFolder(const QString& file) {
    return QDir().mkpath(QFileInfo(file).absolutePath());
}

bool writePng(const QString& file, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        huetap::PaintAppIcon(p, size);
    }
    return makeFolder(file) && image.save(file, "PNG");
}

// QSvgGenerator gives every group the painter's font, with size -1 when no
// font was set; the icon has no text, and SVG readers reject the size.
QByteArray withoutFonts(QByteArray svg) {
    static const QRegularExpression font(
        QStringLiteral("\\s*font-(family|size|weight|style)=\"[^\"]*\""));
    return QString::fromUtf8(svg).remove(font).toUtf8();
}

bool writeSvg(const QString& file) {
    QBuffer buffer;
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(kSvgSize, kSvgSize));
    svg.setViewBox(QRect(0, 0, kSvgSize, kSvgSize));
    svg.setResolution(96); // the CSS pixel: the SVG is kSvgSize px wide
    svg.setTitle(QStringLiteral("Huetap"));
    svg.setDescription(QStringLiteral("A colour wheel under a pointer arrow"));
    QPainter p;
    if (!p.begin(&svg))
        return false;
    huetap::PaintAppIcon(p, kSvgSize);
    if (!p.end())
        return false;
    QFile out(file);
    const QByteArray text = withoutFonts(buffer.data());
    return makeFolder(file) && out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
}

bool parseSize(const char* text, int& size) {
    bool ok = false;
    size = QString::fromLocal8Bit(text).toInt(&ok);
    return ok && size > 0 && size <= 1024;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: huetap-icon-render <dir> <app-id> <size>...\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString id = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        int size = 0;
        if (!parseSize(argv[i], size)) {
            std::fprintf(stderr, "huetap-icon-render: bad size '%s'\n", argv[i]);
            return 2;
        }
        const QString file = QStringLiteral("%1/%2x%2/apps/%3.png").arg(dir).arg(size).arg(id);
        if (!writePng(file, size)) {
            std::fprintf(stderr, "huetap-icon-render: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    const QString svg = QStringLiteral("%1/scalable/apps/%2.svg").arg(dir, id);
    if (!writeSvg(svg)) {
        std::fprintf(stderr, "huetap-icon-render: cannot write %s\n", qPrintable(svg));
        return 1;
    }
    return 0;
}
