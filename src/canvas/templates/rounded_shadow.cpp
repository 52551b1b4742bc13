#include "canvas/templates/rounded_shadow.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The blur is three boxes of this half-width.
int boxRadius(int blur)
{
    return std::max(1, blur / 2);
}

// Sums `radius` pixels either side along rows, then along columns, three times: close to a
// Gaussian blur of the alpha channel. Columns are summed a whole row at a time, so the panel's
// large shadow is made in one pass over memory rather than one per column.
void boxBlur(QImage &alpha, int radius)
{
    if (radius < 1)
        return;
    const int w = alpha.width();
    const int h = alpha.height();
    const qsizetype stride = alpha.bytesPerLine();
    uchar *const bits = alpha.bits();
    const int span = 2 * radius + 1;
    // Division by `span` as a multiplication, exact for every sum of `span` bytes.
    const quint64 reciprocal = (quint64(1) << 32) / quint64(span) + 1;
    const auto average = [reciprocal](int sum) { return uchar((quint64(sum) * reciprocal) >> 32); };
    std::vector<int> line(size_t(w), 0);
    std::vector<int> sums(size_t(w), 0);
    std::vector<uchar> source(size_t(stride * h));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            uchar *row = bits + y * stride;
            for (int x = 0; x < w; ++x)
                line[x] = row[x];
            int sum = 0;
            for (int x = -radius; x <= radius; ++x)
                sum += (x >= 0 && x < w) ? line[x] : 0;
            for (int x = 0; x < w; ++x) {
                row[x] = average(sum);
                const int out = x - radius;
                const int in = x + radius + 1;
                sum += (in < w ? line[in] : 0) - (out >= 0 ? line[out] : 0);
            }
        }
        std::copy(bits, bits + stride * h, source.begin());
        const auto at = [&](int y) { return source.data() + y * stride; };
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = 0; y <= radius && y < h; ++y) {
            for (int x = 0; x < w; ++x)
                sums[x] += at(y)[x];
        }
        for (int y = 0; y < h; ++y) {
            uchar *row = bits + y * stride;
            for (int x = 0; x < w; ++x)
                row[x] = average(sums[x]);
            const int out = y - radius;
            const int in = y + radius + 1;
            if (in < h) {
                for (int x = 0; x < w; ++x)
                    sums[x] += at(in)[x];
            }
            if (out >= 0) {
                for (int x = 0; x < w; ++x)
                    sums[x] -= at(out)[x];
            }
        }
    }
}

} // namespace

QImage blurredRoundedRect(const QSize &size, double corner, int blur, double opacity)
{
    const int pad = 2 * blur;
    QImage alpha(size + QSize(2 * pad, 2 * pad), QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(std::round(255 * opacity))));
        p.drawRoundedRect(QRectF(pad, pad, size.width(), size.height()), corner, corner);
    }
    boxBlur(alpha, boxRadius(blur));
    QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar *in = alpha.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        for (int x = 0; x < alpha.width(); ++x)
            out[x] = qRgba(0, 0, 0, in[x]);
    }
    return shadow;
}

RoundedShadow::RoundedShadow(double corner, int blur, double opacity)
    : m_corner(corner)
    , m_blur(blur)
    , m_opacity(opacity)
    // Three boxes reach three half-widths; beyond the corner's curve by that much, the edge is
    // straight for the whole blur.
    , m_reach(int(std::ceil(corner)) + 3 * boxRadius(blur))
{
    const int side = 2 * m_reach + 1;
    m_piece = blurredRoundedRect(QSize(side, side), corner, blur, opacity);
}

QImage RoundedShadow::picture(const QSize &size) const
{
    if (size.width() <= 2 * m_reach || size.height() <= 2 * m_reach)
        return blurredRoundedRect(size, m_corner, m_blur, m_opacity); // corners overlap; cheap at this size
    // Rows and columns within `e` of the border come from the piece's corners, the rest repeat
    // its middle row and column.
    const int e = pad() + m_reach;
    QImage whole(size + QSize(2 * pad(), 2 * pad()), QImage::Format_ARGB32_Premultiplied);
    const int w = whole.width();
    const int h = whole.height();
    for (int y = 0; y < h; ++y) {
        const int from = y < e ? y : (y >= h - e ? y - (h - e) + e + 1 : e);
        const auto *in = reinterpret_cast<const QRgb *>(m_piece.constScanLine(from));
        auto *out = reinterpret_cast<QRgb *>(whole.scanLine(y));
        std::copy(in, in + e, out);
        std::fill(out + e, out + w - e, in[e]);
        std::copy(in + e + 1, in + 2 * e + 1, out + w - e);
    }
    return whole;
}

void RoundedShadow::draw(QPainter &p, const QRect &rect, bool inside) const
{
    const QSize wanted = rect.size() + QSize(2 * pad(), 2 * pad());
    auto found = std::find_if(
        m_recent.begin(), m_recent.end(), [&](const QImage &image) { return image.size() == wanted; });
    if (found == m_recent.end()) {
        constexpr size_t kept = 4;
        if (m_recent.size() == kept)
            m_recent.pop_back();
        found = m_recent.insert(m_recent.begin(), picture(rect.size()));
    } else {
        std::rotate(m_recent.begin(), found, found + 1);
        found = m_recent.begin();
    }
    const double dpr = p.device()->devicePixelRatioF();
    if (found->devicePixelRatio() != dpr)
        found->setDevicePixelRatio(dpr);
    const QImage &image = *found;
    const QPoint origin = rect.topLeft() - QPoint(pad(), pad());
    const auto put
        = [&](const QRect &part) { p.drawImage(QPointF(origin + part.topLeft()) / dpr, image, part); };
    // The middle starts where the blur of the rectangle's edge has become even.
    const int e = pad() + m_reach;
    const int w = image.width();
    const int h = image.height();
    if (inside || w <= 2 * e || h <= 2 * e) {
        put(image.rect());
        return;
    }
    put(QRect(0, 0, w, e));
    put(QRect(0, h - e, w, e));
    put(QRect(0, e, e, h - 2 * e));
    put(QRect(w - e, e, e, h - 2 * e));
}
