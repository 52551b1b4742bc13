#pragma once

#include <QImage>
#include <QRect>
#include <vector>

class QPainter;

// The blurred shadow of a rounded rectangle for any size, made from one small blurred picture.
// Along the straight edges the blur is the same everywhere, so only the corners need blurring:
// the small picture holds the four corners around one pixel of edge and one of inside, which
// are stretched to the size asked for. All figures are in device pixels.
class RoundedShadow
{
public:
    RoundedShadow() = default;
    RoundedShadow(double corner, int blur, double opacity);

    // How far the shadow reaches beyond the rectangle on every side.
    int pad() const { return 2 * m_blur; }
    // The shadow of a rectangle of `size`, with pad() around it.
    QImage picture(const QSize &size) const;
    // Draws the shadow of `rect` onto a painter without transform; `inside` false leaves out
    // the middle that the rectangle itself covers. The last few sizes are kept.
    void draw(QPainter &p, const QRect &rect, bool inside = true) const;

private:
    double m_corner = 0;
    int m_blur = 0;
    double m_opacity = 0;
    // Where the corners end: the blur of a pixel beyond this is that of a straight edge.
    int m_reach = 0;
    QImage m_piece;
    // Pictures of the sizes drawn last, the latest first.
    mutable std::vector<QImage> m_recent;
};

// A black rounded rectangle of `size` at `opacity`, blurred by `blur` with room for the blur
// around it (`2 * blur` on every side).
QImage blurredRoundedRect(const QSize &size, double corner, int blur, double opacity);
