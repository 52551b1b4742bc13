#pragma once

#include <QByteArray>
#include <QSize>
#include <memory>
#include <optional>

class OrderedPool;

// What a PNG records besides its pixels.
struct PngHeader
{
    QSize size;
    // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA (alpha last, not premultiplied).
    int channels = 3;
    // 8 or 16; 16-bit samples come big-endian, as PNG stores them.
    int bitDepth = 8;
    double dotsPerInch = 72;
    // At most one of these is written, the first present.
    QByteArray iccProfile;
    std::optional<int> srgbIntent;
    std::optional<double> gamma;
};

// PNG bytes written as the rows arrive. Bands of rows are filtered and deflated side by side
// on the machine's cores into the picture's one zlib stream: each band is primed with the last
// 32 KiB of the stream before it and ends on a byte boundary (a sync flush), and the checksums
// are joined, so the file is one ordinary PNG. Only a few bands are held at a time.
class PngBandWriter
{
public:
    explicit PngBandWriter(const PngHeader &header);
    ~PngBandWriter();
    PngBandWriter(const PngBandWriter &) = delete;
    PngBandWriter &operator=(const PngBandWriter &) = delete;

    // False for a header no PNG can record; such a writer writes nothing.
    bool isValid() const { return !m_bytes.isEmpty(); }
    // Bytes of one row as given to addRow.
    qsizetype rowBytes() const { return m_rowBytes; }
    // How many rows each band holds, besides the rows before it that prime it.
    int rowsPerBand() const { return m_rowsPerBand; }

    // The next row, top to bottom: rowBytes() bytes.
    void addRow(const uchar *samples);
    // The PNG; empty unless the header was valid and every row came.
    QByteArray finish();

private:
    struct Band;
    void sendBand();
    void writeBand(const Band &band);

    const PngHeader m_header;
    QByteArray m_bytes;
    qsizetype m_rowBytes = 0;
    int m_rowsPerBand = 1;
    int m_primingRows = 1;
    int m_rows = 0;
    std::shared_ptr<Band> m_band;
    quint32 m_adler = 1;
    bool m_firstWritten = false;
    std::unique_ptr<OrderedPool> m_pool;
};
