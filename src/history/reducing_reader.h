#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>

// PNG, TIFF and JPEG pictures read a few rows at a time and reduced while they are read, so a
// picture of any size and depth costs a band of rows besides what it is reduced to. Samples
// come out at 8 bits: 16-bit samples are scaled down, palettes and low depths expanded. A
// picture whose stored orientation turns or mirrors it is held at its reduced size to be set
// upright.
class ReducingReader
{
public:
    using Row = std::function<void(const uchar *samples)>;

    // The most bytes one band of decoded rows may take (a row of TIFF tiles, a pass of an
    // interlaced PNG reduced, JPEG's own buffers).
    static constexpr qint64 bandBudgetBytes = 128LL * 1024 * 1024;

    // Null for bytes that are neither PNG, TIFF nor JPEG, for a header that cannot be read, and
    // for pictures left to QImageReader: TIFFs that an orientation turns or mirrors, and
    // pictures whose band of rows would not fit the budget.
    static std::unique_ptr<ReducingReader> open(const QByteArray &data);
    // Whether bytes beginning so are PNG, TIFF or JPEG.
    static bool readsFormatOf(const QByteArray &start);
    virtual ~ReducingReader();

    // Upright, as the picture is shown.
    QSize size() const { return m_orientation >= 5 ? m_size.transposed() : m_size; }
    // Samples per pixel as handed out: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA (alpha last,
    // not premultiplied).
    int channels() const { return m_channels; }
    // As the picture records it; none when it records none.
    std::optional<double> dotsPerInch() const { return m_dotsPerInch; }
    // The colour profile the picture records; empty when none.
    const QByteArray &iccProfile() const { return m_iccProfile; }

    // The picture upright and reduced to `target`, no larger than size() on either side, each target pixel
    // the average of the pixels it covers: rows top to bottom, target.width() × channels()
    // samples each. False when the data ends early or is damaged, or a band would not fit the
    // budget. Reads once.
    bool read(QSize target, const Row &row);
    // A turned picture is held at its reduced size to be set upright; beside a decoder that
    // holds as much again, it is held a band of upright rows at a time, read once for each.
    static constexpr qint64 turnedBandBytes = 48LL * 1024 * 1024;
    // The same as fresh PNG bytes recording the resolution, written as the rows arrive; empty
    // on any failure.
    QByteArray png(QSize target, double dotsPerInch);
    // The same as an image; null on any failure.
    QImage image(QSize target);

protected:
    ReducingReader();
    // The picture as stored, reduced to `stored`, rows as they arrive.
    bool readStored(QSize stored, const Row &row);
    // Where the first pixel of an upright row is stored, and how far on the next one is.
    QPoint storedPoint(int uprightRow, QSize stored) const;
    qint64 storedStep(QSize stored) const;
    // Hands every stored row of the picture in order, m_size.width() × channels() samples each.
    virtual bool readRows(const Row &row) = 0;
    // Before the rows are read: a decoder that scales while decoding may shrink m_size to any
    // size no smaller than `stored`, the stored size they are reduced to.
    virtual void scaleToAtLeast(QSize) { }
    // What the decoder itself holds through a whole read, such as the coefficients of a JPEG of
    // many scans.
    virtual qint64 heldWhileReading() const { return 0; }
    // Makes the reader ready to read once more, from its header; false where it cannot.
    virtual bool restart() { return false; }

    // As stored, before the orientation.
    QSize m_size;
    // The stored orientation, 1 to 8 as EXIF and TIFF number them; 1 is upright.
    int m_orientation = 1;
    int m_channels = 0;
    std::optional<double> m_dotsPerInch;
    QByteArray m_iccProfile;
    std::optional<int> m_srgbIntent;
    std::optional<double> m_gamma;
};
