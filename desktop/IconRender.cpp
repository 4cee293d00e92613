// Build-time tool: renders the program's icon drawing (src/ui/AppIcon.cpp)
// into the icon theme's files, so that the menu, the window and the tray show
// one picture from one source.
//   huetap-icon-render <dir> <app-id> <size>...
// writes <dir>/<size>x<size>/apps/<app-id>.png for each size and
// <dir>/scalable/apps/<app-id>.svg;
//   huetap-icon-render --ico <file.ico> <size>...
// writes one Windows icon holding every size (up to 256).
#include "ui/AppIcon.h"

#include <QBuffer>
#include <QDataStream>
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

QImage render(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        huetap::PaintAppIcon(p, size);
    }
    return image;
}

bool writePng(const QString& file, int size) {
    return makeFolder(file) && render(size).save(file, "PNG");
}

// One image of a Windows icon: PNG at 256 pixels, below that the 32-bit DIB
// that every Windows version reads (bottom-up BGRA rows, twice the height
// for the AND mask that follows, one bit per pixel, set where transparent).
QByteArray icoImage(int size) {
    const QImage image = render(size).convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (size >= 256) {
        image.save(&buffer, "PNG");
        return bytes;
    }
    QDataStream out(&buffer);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 maskStride = ((size + 31) / 32) * 4;
    out << quint32(40) << qint32(size) << qint32(2 * size) << quint16(1) << quint16(32)
        << quint32(0) << quint32(size * size * 4 + maskStride * size) << qint32(0) << qint32(0)
        << quint32(0) << quint32(0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x)
            out << quint32(image.pixel(x, y)); // ARGB as a little-endian word: B, G, R, A
    for (int y = size - 1; y >= 0; --y) {
        QByteArray row(static_cast<qsizetype>(maskStride), '\0');
        for (int x = 0; x < size; ++x)
            if (qAlpha(image.pixel(x, y)) == 0)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        out.writeRawData(row.constData(), static_cast<int>(row.size()));
    }
    return bytes;
}

// ICONDIR, one ICONDIRENTRY per size, then the images.
bool writeIco(const QString& file, const QList<int>& sizes) {
    QList<QByteArray> images;
    for (int size : sizes)
        images << icoImage(size);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(sizes.size());
    quint32 offset = 6 + 16 * static_cast<quint32>(sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const quint8 side = sizes[i] >= 256 ? 0 : static_cast<quint8>(sizes[i]); // 0 means 256
        out << side << side << quint8(0) << quint8(0) << quint16(1) << quint16(32)
            << quint32(images[i].size()) << offset;
        offset += static_cast<quint32>(images[i].size());
    }
    for (const QByteArray& image : images)
        bytes += image;
    QFile ico(file);
    return makeFolder(file) && ico.open(QIODevice::WriteOnly) && ico.write(bytes) == bytes.size();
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

bool parseSize(const char* text, int& size, int largest = 1024) {
    bool ok = false;
    size = QString::fromLocal8Bit(text).toInt(&ok);
    return ok && size > 0 && size <= largest;
}

int badSize(const char* text) {
    std::fprintf(stderr, "huetap-icon-render: bad size '%s'\n", text);
    return 2;
}

int icoMain(int argc, char** argv) {
    QList<int> sizes;
    for (int i = 3; i < argc; ++i) {
        int size = 0;
        if (!parseSize(argv[i], size, 256))
            return badSize(argv[i]);
        sizes << size;
    }
    const QString file = QString::fromLocal8Bit(argv[2]);
    if (!writeIco(file, sizes)) {
        std::fprintf(stderr, "huetap-icon-render: cannot write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: huetap-icon-render <dir> <app-id> <size>...\n"
                             "       huetap-icon-render --ico <file.ico> <size>...\n");
        return 2;
    }
    if (QByteArray(argv[1]) == "--ico")
        return icoMain(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString id = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        int size = 0;
        if (!parseSize(argv[i], size))
            return badSize(argv[i]);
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
