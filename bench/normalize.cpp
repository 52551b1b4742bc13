// The picture normaliser against the bare path: decode the whole picture, encode it as PNG.
#include "bench_support.h"
#include "history/png_normalizer.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

namespace {

// A picture with detail everywhere, so that neither codec has it easy.
QImage busyPicture(int width, int height)
{
    // The new image holds undefined pixels until the gradient covers its whole rectangle; the
    // ellipses alone would leave gaps.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    // The fixed seed yields the same ellipses on every run, so timings from separate runs compare
    // the same work.
    QRandomGenerator random(7);
    for (int i = 0; i < 4000; ++i) {
        painter.setPen(QColor::fromRgb(random.generate()));
        painter.drawEllipse(
            QPointF(random.bounded(width), random.bounded(height)), random.bounded(200), random.bounded(200));
    }
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Times both paths over the same bytes, each as a median of three. The bare path is loadFromData
// followed by encoded, so its PNG is built in memory too.
void compare(const char *name, const QByteArray &input)
{
    const double bare = Bench::medianMs(3, [&input] {
        QImage image;
        image.loadFromData(input);
        encoded(image, "PNG");
    });
    const double normalized = Bench::medianMs(3, [&input] { normalizedPNGData(input); });
    Bench::report(name, normalized, bare);
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt picks its platform plugin while the application object is constructed, so this has to be
    // set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::printf("normaliser (median of 3); baseline = QImage load + PNG save of the same bytes\n");
    // The picture is drawn and encoded while the arguments are evaluated, before compare starts a
    // timing.
    compare("4000 x 3000 JPEG", encoded(busyPicture(4000, 3000), "JPEG"));
    compare("9000 x 3000 PNG (capped at 8192)", encoded(busyPicture(9000, 3000), "PNG"));
    return 0;
}
