#include "history/picture_fixtures.h"
#include "history/png_normalizer.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

using namespace PictureFixtures;

namespace {

QByteArray svg(const QString &width, const QString &height)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"100%\" height=\"100%\" fill=\"blue\"/></svg>")
        .arg(width, height)
        .toUtf8();
}

} // namespace

TEST(PngNormalizer, SizesAndOrientation)
{
    struct Case
    {
        const char *name;
        QByteArray input;
        QSize expected;
    };
    const Case cases[] = {
        {"quarter-turned JPEG is made upright", jpegTurnedQuarter(400, 300), {300, 400}},
        {"longer side at the cap keeps its size", png(8192, 100), {8192, 100}},
        {"one pixel over the cap is scaled down", png(8193, 100), {8192, 99}},
        {"tall picture capped on its height", png(100, 9000), {91, 8192}},
        {"vector drawn at twice its size", svg("200", "100"), {400, 200}},
        {"large vector capped at the longer side", svg("6000", "30"), {8192, 40}},
    };
    for (const Case &c : cases) {
        const QByteArray result = normalizedPNGData(c.input);
        EXPECT_EQ(formatOf(result), "png") << c.name;
        EXPECT_EQ(sizeOf(result), c.expected) << c.name;
    }
}

TEST(PngNormalizer, RefusesWhatItCannotOrMustNotConvert)
{
    EXPECT_TRUE(normalizedPNGData(QByteArray("no picture at all")).isEmpty());
    EXPECT_TRUE(normalizedPNGData({}).isEmpty());
    EXPECT_TRUE(normalizedPNGData(png(40, 40).left(60)).isEmpty());
    // A vector picture too small to give a single pixel.
    EXPECT_TRUE(normalizedPNGData(svg("0.4", "0.4")).isEmpty());
    // One row above 400,000,000 pixels: refused from the header alone.
    EXPECT_TRUE(normalizedPNGData(hugeBlankPng(20000, 20001)).isEmpty());
}

TEST(PngNormalizer, AlwaysEncodesAfresh)
{
    const QByteArray input = png(30, 20, Qt::blue, 0);
    const QByteArray result = normalizedPNGData(input);
    EXPECT_NE(result, input);
    EXPECT_EQ(sizeOf(result), QSize(30, 20));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(result, "PNG"));
    EXPECT_EQ(decoded.pixelColor(5, 5), QColor(Qt::blue));
}

TEST(PngNormalizer, ResolutionKeepsTheSizeInPoints)
{
    QImage fine(200, 100, QImage::Format_RGB32);
    fine.fill(Qt::green);
    fine.setDotsPerMeterX(5669); // 144 dpi
    fine.setDotsPerMeterY(5669);
    QByteArray jpegWithoutDensity = encoded(fine, "jpeg");
    jpegWithoutDensity[13] = 0; // JFIF units: aspect ratio only
    struct Case
    {
        const char *name;
        QByteArray input;
        double dotsPerInch;
    };
    const Case cases[] = {
        {"a PNG that records none gets a point per pixel", withoutResolution(png(30, 20)), 72},
        {"a JPEG that records none gets a point per pixel", jpegWithoutDensity, 72},
        {"a recorded resolution is kept", encoded(fine, "png"), 144},
        {"a JPEG's density is kept", encoded(fine, "jpeg"), 144},
        {"a vector drawn at twice its size records twice the density", svg("200", "100"), 144},
    };
    for (const Case &c : cases) {
        ASSERT_FALSE(c.input.isEmpty()) << c.name;
        const auto dpi = recordedResolution(normalizedPNGData(c.input));
        ASSERT_TRUE(dpi) << c.name;
        EXPECT_NEAR(dpi->x(), c.dotsPerInch, 0.1) << c.name;
        EXPECT_NEAR(dpi->y(), c.dotsPerInch, 0.1) << c.name;
    }
    EXPECT_FALSE(recordedResolution(withoutResolution(png(30, 20))));
}

namespace {

// A one-page PDF of that size in points, filled red on its left half.
QByteArray pdf(double width, double height)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point));
    QPainter painter(&writer);
    painter.fillRect(QRectF(0, 0, width / 2, height), Qt::red);
    painter.end();
    return bytes;
}

} // namespace

TEST(PngNormalizer, APdfBecomesItsFirstPageDrawnAtTwiceItsSize)
{
    const QImage page = QImage::fromData(normalizedPNGData(pdf(200, 100)), "PNG");
    ASSERT_EQ(page.size(), QSize(400, 200));
    EXPECT_EQ(page.pixelColor(50, 100), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(350, 100), QColor(Qt::white));
    // Its size in points stays what the page says.
    EXPECT_NEAR(page.dotsPerMeterX() * 0.0254, 144, 0.5);

    // A large page is capped on its longer side.
    const QImage poster = QImage::fromData(normalizedPNGData(pdf(10000, 5000)), "PNG");
    EXPECT_EQ(poster.size(), QSize(PngNormalizer::maxSide, PngNormalizer::maxSide / 2));

    EXPECT_TRUE(normalizedPNGData("%PDF-1.4 broken").isEmpty());
}
