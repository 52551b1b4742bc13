/*
 * Walks a picture's headers by jumping from one length field to the next, without reading the
 * payloads between them. The first bytes pick the PNG or the JPEG walk, and each succeeds only on
 * reaching image data that is not empty. Both stop after a fixed number of steps, so a long run of
 * tiny chunks cannot keep them busy.
 */
#include "history/picture_structure.h"

#include <QByteArray>
#include <QIODevice>
#include <algorithm>

namespace {

// The caller ensures that at + size lies within the bytes. The quint8 cast keeps bytes from 0x80
// up from being sign-extended into the value.
quint32 bigEndian(const QByteArray &bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// No sound picture has this many chunks or segments before its image data.
constexpr int maxHeaderSteps = 4096;

bool pngChunksSound(QIODevice &device)
{
    constexpr qint64 signature = 8;
    qint64 at = signature;
    for (int step = 0; step < maxHeaderSteps; ++step) {
        if (!device.seek(at))
            return false;
        const QByteArray head = device.read(8);
        if (head.size() < 8)
            return false;
        const quint32 length = bigEndian(head, 0, 4);
        const QByteArray type = head.mid(4);
        const bool lettersOnly = std::all_of(type.begin(), type.end(),
            [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
        // The 12 bytes are length, type and checksum: a 13-byte IHDR at 8 puts the next chunk at
        // 33.
        if (!lettersOnly || length > 0x7FFFFFFFu || at + 12 + qint64(length) > device.size())
            return false;
        if (type == "IDAT")
            return length > 0;
        if (type == "IEND")
            return false;
        at += 12 + qint64(length);
    }
    return false;
}

bool jpegSegmentsSound(QIODevice &device)
{
    constexpr qint64 startOfImage = 2;
    qint64 at = startOfImage;
    for (int step = 0; step < maxHeaderSteps; ++step) {
        if (!device.seek(at))
            return false;
        const QByteArray head = device.read(4);
        if (head.size() < 4 || quint8(head.at(0)) != 0xFF)
            return false;
        const quint8 marker = quint8(head.at(1));
        // Fill bytes before a marker, and markers that stand alone.
        if (marker == 0xFF) {
            // Moves one byte only, since the second 0xFF may itself open the marker.
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        // The length counts its own two bytes, so it is at least 2; a length of 16 in a segment at
        // offset 2 leads to 20.
        const quint32 length = bigEndian(head, 2, 2);
        if (marker == 0x00 || marker == 0xD8 || marker == 0xD9 || length < 2
            || at + 2 + qint64(length) > device.size())
            return false;
        // Start of scan: the image data follows.
        if (marker == 0xDA)
            return at + 2 + qint64(length) < device.size();
        at += 2 + qint64(length);
    }
    return false;
}

} // namespace

bool leadsSoundlyToImageData(QIODevice &device)
{
    const qint64 position = device.pos();
    const QByteArray start = device.peek(8);
    bool sound = true;
    if (start.startsWith("\x89PNG\r\n\x1a\n"))
        sound = pngChunksSound(device);
    else if (start.startsWith("\xFF\xD8\xFF"))
        sound = jpegSegmentsSound(device);
    device.seek(position);
    return sound;
}
