#include "history/picture_fixtures.h"
#include "history/png_normalizer.h"
#include "history/reducing_reader.h"
#include "history/streamed_picture_fixtures.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QTransform>
#include <gtest/gtest.h>

namespace {

// One APP1 or APP2 segment carrying `body`, placed right after the start of the picture.
QByteArray withSegment(const QByteArray &jpeg, int app, const QByteArray &body)
{
    QByteArray segment;
    segment.append(char(0xff)).append(char(0xe0 + app));
    segment.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xff)).append(body);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray profileChunk(const QByteArray &profile, int sequence, int count)
{
    return QByteArray("ICC_PROFILE\0", 12) + char(sequence) + char(count) + profile;
}

QImage upright(const QByteArray &jpeg)
{
    const auto reader = ReducingReader::open(jpeg);
    return reader ? reader->image(reader->size()) : QImage();
}

} // namespace

// Segments a picture may carry by the thousand: the first EXIF segment gives the orientation
// whatever comes before or after it, and each chunk of the colour profile counts once.
TEST(JpegRowReader, OnlyTheFirstExifSegmentAndOneProfileAreKept)
{
    const QByteArray plain = StreamedPictures::jpegPicture(64, 32);
    const QByteArray turned = PictureFixtures::withOrientation(plain, 6);
    const QByteArray xmp = QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41);
    QByteArray laterExif = PictureFixtures::withOrientation(plain, 3);
    laterExif = laterExif.mid(2, laterExif.size() - plain.size());

    struct Case
    {
        const char *name;
        QByteArray jpeg;
        QSize size;
    };
    // Fifty further EXIF segments recording a half turn, after the one that counts.
    QByteArray repeated = turned;
    const qsizetype afterFirst = 2 + (turned.size() - plain.size());
    for (int i = 0; i < 50; ++i)
        repeated.insert(afterFirst, laterExif);
    const Case cases[] = {
        {"one EXIF segment", turned, QSize(32, 64)},
        {"an XMP segment before it", withSegment(turned, 1, xmp), QSize(32, 64)},
        {"fifty more after it", repeated, QSize(32, 64)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto reader = ReducingReader::open(c.jpeg);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->size(), c.size);
    }

    const QByteArray profile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    const qsizetype half = profile.size() / 2;
    QByteArray chunked = withSegment(plain, 2, profileChunk(profile.mid(half), 2, 2));
    chunked = withSegment(chunked, 2, profileChunk(profile.first(half), 1, 2));
    // The same chunks again, as some writers repeat them, and a segment of another kind.
    QByteArray repeatedChunks = withSegment(chunked, 2, profileChunk(profile.first(half), 1, 2));
    repeatedChunks = withSegment(repeatedChunks, 2, QByteArray("FPXR\0", 5) + QByteArray(1000, 'x'));
    for (const QByteArray &jpeg : {chunked, repeatedChunks}) {
        const auto reader = ReducingReader::open(jpeg);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->iccProfile(), profile);
    }
}

// A turned picture of many scans is set upright a band at a time, beside the coefficients its
// decoder keeps; the bands join into the picture read whole and turned.
TEST(JpegRowReader, ATurnedProgressivePictureIsSetUprightInBands)
{
    const int width = 5000;
    const int height = 3400;
    ASSERT_GT(qint64(width) * height * 3, ReducingReader::turnedBandBytes);
    const QByteArray stored = StreamedPictures::jpegPicture(width, height, 90, true);
    const QImage whole = upright(stored);
    // A quarter turn each way: the bands run from either side of the stored picture.
    for (const int orientation : {6, 8}) {
        SCOPED_TRACE(orientation);
        const QImage seen = upright(PictureFixtures::withOrientation(stored, quint16(orientation)));
        ASSERT_EQ(seen.size(), QSize(height, width));
        EXPECT_EQ(seen, whole.transformed(QTransform().rotate(orientation == 6 ? 90 : 270)));
    }
}
