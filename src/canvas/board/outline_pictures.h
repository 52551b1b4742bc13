#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRectF>

class QPainter;

// The selection outlines of a drag, kept as pictures of their strips, one set for each size and
// place within a board point: each step moves them by whole board points or to a place already
// seen, so that most steps only put pictures down. Each picture holds one fill made as the board
// paints it, so that putting it down blends each pixel as filling there would. Whole pixel
// ratios only.
class OutlinePictures
{
public:
    // An outline `width` points wide inside the rectangle: four strips whose sides start and end
    // on whole pixel rows, so that only a corner's edge pixel blends twice.
    static QList<QRectF> strips(const QRectF &r, double width);
    // Filled strips: an antialiased rectangle fills in one pass, where stroking (or filling a
    // ring) cost a drag step more than all its items.
    static void fill(QPainter &painter, const QRectF &r, double width, const QColor &colour);

    void clear() { m_kept.clear(); }
    // As fill paints it, from pictures.
    void paint(QPainter &painter, const QRectF &r, double width, const QColor &colour, double pixelRatio);

private:
    struct Key
    {
        QSizeF size;
        QPointF phase; // the rectangle's place within a board point
        double width = 0;
        QRgb colour = 0;
        double pixelRatio = 1;

        bool operator==(const Key &) const = default;
    };
    // Device pixels from the whole board point the strip was drawn from.
    struct Picture
    {
        QImage image;
        QPoint origin;
    };

    // The strip drawn from the whole point `corner`; none when too large to keep.
    static Picture pictureOf(const QRectF &strip, QPoint corner, const QColor &colour, double pixelRatio);

    QList<std::pair<Key, QList<Picture>>> m_kept;
};
