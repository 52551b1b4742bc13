#pragma once

#include <QImage>
#include <QRect>
#include <optional>

class QPainter;
class QRegion;

// What lies under a scrolling area once the fixed backdrop over it is drawn: the pixels beneath
// with the backdrop blended over them, read back from the paint device. While nothing beneath
// changes, a scroll step copies them instead of blending the backdrop again: the same pixels,
// without the blend. They are tied to one device and to where the area falls on it.
class UnderPicture
{
public:
    // To be called with the backdrop just drawn over everything `painted` covers (widget
    // coordinates, no world transform): keeps `area`'s pixels when all of it was painted on this
    // device, forgets them when part of it was painted anew, since what lies beneath may have
    // changed there.
    void keep(QPainter &p, const QRect &area, const QRegion &painted);
    // Copies the kept pixels into `area` on the painter's device, in place of the backdrop;
    // false, drawing nothing, when none are kept for this device and area.
    bool put(QPainter &p, const QRect &area) const;
    void clear() { *this = UnderPicture(); }
    bool isKept() const { return !m_pixels.isNull(); }

private:
    struct Placement
    {
        // The device image's serial number: the same while the image lives.
        qint64 device = 0;
        QRect pixels;
        int ratio = 0;
        bool operator==(const Placement &) const = default;
    };
    // Where `area` falls on the painter's device; none where it is no image, or where the area
    // does not fall on whole device pixels.
    static std::optional<Placement> placement(QPainter &p, const QRect &area);

    QImage m_pixels;
    Placement m_placement;
};
