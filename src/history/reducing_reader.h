#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>

// PNG and TIFF pictures read a few rows at a time and reduced while they are read, so a
// picture of any size and depth costs a band of rows besides what it is reduced to. Samples
// come out at 8 bits: 16-bit samples are scaled down, palettes and low depths expanded.
class ReducingReader
{
public:
    using Row = std::function<void(const uchar *samples)>;

    // The most bytes one band of decoded rows may take (a TIFF strip or row of tiles, a whole
    // interlaced PNG, which has no complete row before its last pass).
    static constexpr qint64 bandBudgetBytes = 128LL * 1024 * 1024;

    // Null for bytes that are neither PNG nor TIFF, for a header that cannot be read, and for
    // pictures left to QImageReader: TIFFs that an orientation turns or mirrors, and pictures
    // whose band of rows would not fit the budget.
    static std::unique_ptr<ReducingReader> open(const QByteArray &data);
    // Whether bytes beginning so are PNG or TIFF.
    static bool readsFormatOf(const QByteArray &start);
    virtual ~ReducingReader();

    QSize size() const { return m_size; }
    // Samples per pixel as handed out: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA (alpha last,
    // not premultiplied).
    int channels() const { return m_channels; }
    // As the picture records it; none when it records none.
    std::optional<double> dotsPerInch() const { return m_dotsPerInch; }

    // The picture reduced to `target`, no larger than size() on either side, each target pixel
    // the average of the pixels it covers: rows top to bottom, target.width() × channels()
    // samples each. False when the data ends early or is damaged, or a band would not fit the
    // budget. Reads once.
    bool read(QSize target, const Row &row);
    // The same as fresh PNG bytes recording the resolution, written as the rows arrive; empty
    // on any failure.
    QByteArray png(QSize target, double dotsPerInch);
    // The same as an image; null on any failure.
    QImage image(QSize target);

protected:
    ReducingReader();
    // Hands every row of the picture in order, size().width() × channels() samples each.
    virtual bool readRows(const Row &row) = 0;

    QSize m_size;
    int m_channels = 0;
    std::optional<double> m_dotsPerInch;
    QByteArray m_iccProfile;
    std::optional<int> m_srgbIntent;
    std::optional<double> m_gamma;
};
