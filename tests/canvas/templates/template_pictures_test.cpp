/*
 * Checks the pictures that the sample boards name: each name must lead to a JPEG of reasonable
 * size and fitting proportions, and the generator tool must still paint the same pictures. The
 * names are collected from the templates' own items, so the checks follow the boards. The
 * comparison with the generator runs only where that tool has been built.
 */
#include "canvas/model/canvas_item.h"
#include "canvas/templates/canvas_template.h"
#include "canvas/templates/template_pictures.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every picture name of the sample boards with the boxes it is shown in.
QHash<QString, QList<QSizeF>> pictureBoxes()
{
    // A picture shown in several places keeps one box for each, and its proportions must suit them
    // all.
    QHash<QString, QList<QSizeF>> boxes;
    for (const CanvasTemplate tpl : CanvasTemplate::allCases()) {
        for (const CanvasItem &item : tpl.items(QPointF(0, 0))) {
            if (item.imageName)
                boxes[*item.imageName].append(QSizeF(item.width, item.height));
        }
    }
    return boxes;
}

// Mean difference per colour channel, 0 to 255.
double meanDifference(const QImage &a, const QImage &b)
{
    // Both images are brought to 32 bits a pixel, because the scan lines are read as QRgb below.
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    double total = 0;
    // The left image sets the limits for both, so the two must have the same size; the caller
    // asserts that first.
    for (int y = 0; y < left.height(); ++y) {
        const auto *l = reinterpret_cast<const QRgb *>(left.constScanLine(y));
        const auto *r = reinterpret_cast<const QRgb *>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x)
            total += std::abs(qRed(l[x]) - qRed(r[x])) + std::abs(qGreen(l[x]) - qGreen(r[x]))
                + std::abs(qBlue(l[x]) - qBlue(r[x]));
    }
    // If each channel is off by 1, the result is 1.0. Two empty images give 0 / 0, which is not a
    // number and fails the caller's less-than check.
    return total / (3.0 * left.width() * left.height());
}

} // namespace

TEST(TemplatePictures, EveryNamedPictureShipsAsAJpegThatFitsItsBoxes)
{
    const QHash<QString, QList<QSizeF>> boxes = pictureBoxes();
    // Pins the count, so the loop below cannot pass by finding nothing to check.
    EXPECT_EQ(boxes.size(), 13);
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QString path = templatePicturePath(it.key());
        ASSERT_FALSE(path.isEmpty());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("\xFF\xD8\xFF"));
        EXPECT_GE(bytes.size(), 50 * 1024);
        EXPECT_LE(bytes.size(), 200 * 1024);
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), "jpeg");
        const QSize size = reader.size();
        ASSERT_TRUE(size.isValid());
        // The allowance is 1.5 percent of the ratio: a 3 to 2 picture may differ from its box by
        // 0.0225.
        const double ratio = double(size.width()) / size.height();
        for (const QSizeF &box : it.value())
            EXPECT_NEAR(ratio, box.width() / box.height(), ratio * 0.015)
                << box.width() << "x" << box.height();
    }
}

TEST(TemplatePictures, UnknownNamesFindNothing)
{
    // Names carry no extension and no path, so even a spelling that leads back to a picture's
    // folder must give nothing.
    for (const char *name : {"tpl-nothing", "", "tpl-ref1.jpg", "../templates/tpl-ref1"})
        EXPECT_TRUE(templatePicturePath(QString::fromLatin1(name)).isEmpty()) << name;
}

TEST(TemplatePictures, TheGeneratorPaintsTheShippedPictures)
{
    const QString generator = QStringLiteral(TAVELKO_BUILD_DIR "/tools/template-pictures/template-pictures");
    if (!QFile::exists(generator))
        GTEST_SKIP() << "generator not built";
    QTemporaryDir out;
    QProcess run;
    run.start(generator, {out.path()});
    // This is also false when the program could not be started.
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QStringList painted = QDir(out.path()).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    EXPECT_EQ(painted.size(), pictureBoxes().size());
    for (const QString &name : painted) {
        SCOPED_TRACE(name.toStdString());
        const QImage fresh(out.filePath(name));
        // Dropping the four characters of ".jpg" turns the file name back into a picture name.
        const QImage shipped(templatePicturePath(name.chopped(4)));
        ASSERT_EQ(fresh.size(), shipped.size());
        // Allows for rounding in another build of the JPEG codec, not for a changed picture.
        EXPECT_LT(meanDifference(fresh, shipped), 1.0);
    }
}
