#pragma once

#include "canvas/model/note_mark.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegion>

class QPainter;

// The strokes drawn on a note. Points are relative to the note, so a resized note stretches its
// marks while their widths follow only the zoom. Stored marks are kept as one picture while the
// note's size, the zoom and its colours stay, so a note full of marks redraws at the cost of one
// picture; when only the marks change, as under the eraser, just the pixels where the pieces of
// the marks that came or went differ are drawn again, from the pieces of every mark reaching them:
// a mark cut in two keeps most of its pieces, so little beyond the cut is drawn.
class NoteMarksLayer
{
public:
    // Every mark in order over `note` (board points); "ink" marks take the note's ink colour.
    static void draw(
        QPainter &painter, const QRectF &note, const QList<NoteMark> &marks, const QColor &ink, double zoom);
    // What a mark covers over `note` (board points), its stroke's width included.
    static QRectF bounds(const NoteMark &mark, const QRectF &note, double zoom);
    // The marks in one list and not the other, each once per copy lost or gained: what differs
    // between the two pictures. None when both hold the same marks in the same order.
    static QList<NoteMark> changedMarks(const QList<NoteMark> &before, const QList<NoteMark> &after);
    // One stroke of unit points, as its stored mark will look.
    static void drawStroke(QPainter &painter, const QRectF &note, const QList<QPointF> &points,
        const QColor &color, double width, bool highlighter, double zoom);

    // Draws the marks from the kept picture, made again when anything it shows has changed.
    // The painter is in board points, `pixelRatio` device pixels each.
    void paint(QPainter &painter, const QRectF &note, const QList<NoteMark> &marks, const QColor &ink,
        double zoom, double pixelRatio);
    // Makes or mends the kept picture as `paint` would, drawing nothing: the device pixels of the
    // painter's device that the marks paint differently from their last paint at the same place.
    QRegion update(const QPainter &painter, const QRectF &note, const QList<NoteMark> &marks,
        const QColor &ink, double zoom, double pixelRatio);
    // Pictures made or mended since the layer was created.
    int renderings() const { return m_renderings; }
    // The device pixels of the kept picture drawn at its last making or mending.
    QRegion lastRedrawn() const { return m_lastRedrawn; }

private:
    struct Key
    {
        QSize size;
        double zoom = 0;
        double pixelRatio = 0;
        QColor ink;
        QList<NoteMark> marks;

        bool operator==(const Key &) const = default;
        // Everything but the marks: the picture can be mended rather than made again.
        bool sameCanvas(const Key &other) const;
    };

    // Whether the picture was made or mended.
    bool bringUpToDate(
        const QRectF &note, const QList<NoteMark> &marks, const QColor &ink, double zoom, double pixelRatio);
    // Where the picture's top-left pixel lands on the painter's device: at whole device pixels,
    // so the picture is never resampled.
    static QPoint placeOf(const QPainter &painter, const QRectF &note);
    void redraw();
    // Draws again only the pixels that differ between the marks `before` and the kept ones.
    // Whether any pixel was drawn again.
    bool mend(const QList<NoteMark> &before);

    Key m_key;
    QImage m_image;
    int m_renderings = 0;
    QRegion m_lastRedrawn;
    QSizeF m_note; // board points
};
