#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

// Small pictures in the encodings the capture paths meet.
namespace PictureFixtures {

inline QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

inline QByteArray png(int width, int height, QColor color = Qt::red, int quality = -1)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return encoded(image, "png", quality);
}

inline QSize sizeOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

inline QByteArray formatOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).format();
}

// The JPEG with an EXIF segment recording that orientation.
inline QByteArray withOrientation(const QByteArray &jpeg, quint16 orientation)
{
    QByteArray exif = QByteArray("Exif\0\0", 6)
        + QByteArray::fromHex("4d4d002a00000008" // big-endian TIFF header, IFD at 8
                              "0001" // one entry
                              "011200030000000100000000" // Orientation, SHORT, 1, value set below
                              "00000000"); // no next IFD
    qToBigEndian<quint16>(orientation, exif.data() + 24);
    QByteArray segment = QByteArray::fromHex("ffe1");
    segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff)).append(exif);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// A JPEG of one colour whose EXIF block records the given orientation.
inline QByteArray jpegWithOrientation(int width, int height, quint16 orientation, QColor colour = Qt::green)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return withOrientation(encoded(image, "jpeg"), orientation);
}

// A JPEG whose EXIF orientation tag asks for a quarter turn clockwise (orientation 6).
inline QByteArray jpegTurnedQuarter(int width, int height)
{
    return jpegWithOrientation(width, height, 6);
}

inline quint32 crc32Of(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32Of(body), crc.data());
    return chunk + body + crc;
}

// Signature, header of the given size and format, the pixel data given, end.
inline QByteArray pngFile(
    quint32 width, quint32 height, char bitDepth, char colourType, const QByteArray &pixels)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = bitDepth;
    header[9] = colourType;
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header) + pngChunk("IDAT", pixels)
        + pngChunk("IEND", {});
}

// A PNG that claims the given size and holds no pixel data: enough for every size check,
// nothing to decode.
inline QByteArray pngHeader(quint32 width, quint32 height)
{
    return pngFile(width, height, 8, 2, {}); // eight-bit RGB
}

// The PNG without the resolution Qt records in every PNG it writes.
inline QByteArray withoutResolution(const QByteArray &png)
{
    QByteArray out = png.left(8);
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) != "pHYs")
            out += png.mid(at, length + 12);
        at += length + 12;
    }
    return out;
}

// A valid one-bit grey PNG of any size, cheap to build: the zero rows compress to almost nothing.
inline QByteArray hugeBlankPng(quint32 width, quint32 height)
{
    const QByteArray rows(qsizetype(height) * (1 + (width + 7) / 8), '\0');
    const QByteArray compressed = qCompress(rows, 9).mid(4); // zlib stream without Qt's length prefix
    return pngFile(width, height, 1, 0, compressed); // one-bit grey
}

// A small JPEG whose header declares `width` × `height`: a decoder that trusts the header
// builds a picture of that size from a few hundred bytes.
inline QByteArray jpegDeclaring(quint16 width, quint16 height)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray jpeg = encoded(image, "jpeg");
    const qsizetype frame = jpeg.indexOf("\xff\xc0");
    if (frame < 0)
        return {};
    qToBigEndian<quint16>(height, jpeg.data() + frame + 5);
    qToBigEndian<quint16>(width, jpeg.data() + frame + 7);
    return jpeg;
}

} // namespace PictureFixtures
