/*
 * Makes blurred black shadows of rounded rectangles without blurring the full size each time. The
 * constructor blurs one small square, picture() copies its corners and repeats its middle row and
 * column to reach a larger size, and draw() keeps the latest results and paints them. The pad and
 * the reach tie these together: pad is the room around the rectangle, and reach is how far inside
 * it the corners still show.
 */
#include "canvas/templates/rounded_shadow.h"
#include "ui/card_shadow.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The blur is three boxes of this half-width.
int boxRadius(int blur)
{
    // Integer division, so a blur of 9 gives 4; at least 1, so that a box never has zero width.
    return std::max(1, blur / 2);
}

} // namespace

QImage blurredRoundedRect(const QSize &size, double corner, int blur, double opacity)
{
    const int pad = 2 * blur;
    QImage alpha(size + QSize(2 * pad, 2 * pad), QImage::Format_Alpha8);
    // A new QImage holds undefined pixels, and the blur would spread them.
    alpha.fill(0);
    {
        // The inner block ends the painter before the pixels are blurred.
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(std::round(255 * opacity))));
        p.drawRoundedRect(QRectF(pad, pad, size.width(), size.height()), corner, corner);
    }
    // An odd blur is rounded down here, 9 to 8. The reach in the constructor relies on the same
    // helper, so the two have to change together.
    blurAlpha(alpha, 2 * boxRadius(blur));
    QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar *in = alpha.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        // Black has zero colour at any alpha, so these values are already premultiplied.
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
    // Two corners and one pixel between them. With corner 12 and blur 8 the reach is 12 + 3 * 4 =
    // 24, the side 49, and the piece with its pads 81.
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
        // With e 40 and a height of 92, rows 0 to 39 map to themselves, 40 to 51 to row 40, and 52
        // to 91 to rows 41 to 80, the last of the piece.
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
        // Moves the hit to the front and keeps the order of the rest: A, B, C, D with C found
        // becomes C, A, B, D. The iterator then points at another picture, so it is set again.
        std::rotate(m_recent.begin(), found, found + 1);
        found = m_recent.begin();
    }
    const double dpr = p.device()->devicePixelRatioF();
    if (found->devicePixelRatio() != dpr)
        found->setDevicePixelRatio(dpr);
    const QImage &image = *found;
    const QPoint origin = rect.topLeft() - QPoint(pad(), pad());
    // Positions are divided by the ratio because the painter counts in logical pixels, while the
    // source part stays in image pixels.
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
    // The four strips meet without overlapping; a translucent shadow painted twice would show
    // darker there.
    put(QRect(0, 0, w, e));
    put(QRect(0, h - e, w, e));
    put(QRect(0, e, e, h - 2 * e));
    put(QRect(w - e, e, e, h - 2 * e));
}
