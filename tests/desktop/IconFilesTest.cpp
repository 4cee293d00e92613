// The icon files that the build renders for the icon theme show the picture
// that the program draws for its window and tray: every PNG at its size, and
// the SVG, drawn by an SVG renderer, within anti-aliasing of the drawing.
#include "Product.h"
#include "ui/AppIcon.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

QImage drawn(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    huetap::PaintAppIcon(p, size);
    return image;
}

// The largest difference in any channel of two pixels.
int pixelDifference(QRgb p, QRgb q) {
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                     std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
}

// The pixel differences of two pictures of one size, row by row.
std::vector<int> differences(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    std::vector<int> out;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            out.push_back(pixelDifference(x.pixel(col, row), y.pixel(col, row)));
    return out;
}

int largestDifference(const QImage& a, const QImage& b) {
    const std::vector<int> d = differences(a, b);
    return d.empty() ? 0 : *std::max_element(d.begin(), d.end());
}

// Pixels that differ by more than a quarter of the range: real differences
// in the picture, not the edges' anti-aliasing.
long differingPixels(const QImage& a, const QImage& b) {
    const std::vector<int> d = differences(a, b);
    return std::count_if(d.begin(), d.end(), [](int v) { return v > 64; });
}

QString themeFile(const QString& folder, const char* extension) {
    return QStringLiteral(HUETAP_ICON_DIR "/%1/apps/%2.%3")
        .arg(folder, QString::fromUtf8(huetap::kAppId), QLatin1String(extension));
}

class PngFile : public ::testing::TestWithParam<int> {};

TEST_P(PngFile, IsTheDrawingAtItsSize) {
    const int size = GetParam();
    const QImage file(themeFile(QStringLiteral("%1x%1").arg(size), "png"));
    ASSERT_FALSE(file.isNull());
    ASSERT_EQ(file.size(), QSize(size, size));
    EXPECT_TRUE(file.hasAlphaChannel());
    EXPECT_EQ(largestDifference(file, drawn(size)), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngFile, ::testing::Values(16, 22, 24, 32, 48, 64, 128, 256),
                         [](const auto& row) { return "px" + std::to_string(row.param); });

TEST(SvgFile, ShowsTheDrawingAtAnySize) {
    QSvgRenderer svg(themeFile(QStringLiteral("scalable"), "svg"));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBoxF(), QRectF(0, 0, 64, 64));
    for (int size : {48, 128}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            svg.render(&p);
        }
        EXPECT_LE(differingPixels(image, drawn(size)), size * size / 100) << size;
    }
}

} // namespace
