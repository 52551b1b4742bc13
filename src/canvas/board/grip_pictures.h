#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRectF>

class QPainter;

// The resize grips of a board, kept as pictures: one per colour, zoom, device scale and place
// within a device pixel, blitted where the glyph would be stroked. A picture is kept only where
// the blit gives the stroke's own pixels; elsewhere the glyph is stroked as before.
class GripPictures
{
public:
    // As ItemGrip::paint, on a board whose rectangle is `board` (board points).
    void paint(
        QPainter &painter, const QRectF &shown, double zoom, const QColor &colour, const QRectF &board);
    qsizetype size() const { return m_pictures.size(); }

    // Kinds of look in use at once are few: past this many the pictures are made anew.
    static constexpr qsizetype limit = 64;

private:
    struct Key
    {
        QRgb colour;
        double zoom;
        double scale;
        double x; // the glyph's place within its device pixel
        double y;

        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.colour, key.zoom, key.scale, key.x, key.y);
    }

    QHash<Key, QImage> m_pictures;
};
