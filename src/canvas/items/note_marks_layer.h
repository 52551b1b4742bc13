#pragma once

#include "canvas/model/note_mark.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>

class QPainter;

// The strokes drawn on a note. Points are relative to the note, so a resized note stretches its
// marks while their widths follow only the zoom. Stored marks are kept as one picture while the
// note's size, the zoom and its colours stay, so a note full of marks redraws at the cost of one
// picture.
class NoteMarksLayer
{
public:
    // Every mark in order over `note` (board points); "ink" marks take the note's ink colour.
    static void draw(
        QPainter &painter, const QRectF &note, const QList<NoteMark> &marks, const QColor &ink, double zoom);
    // One stroke of unit points, as its stored mark will look.
    static void drawStroke(QPainter &painter, const QRectF &note, const QList<QPointF> &points,
        const QColor &color, double width, bool highlighter, double zoom);

    // Draws the marks from the kept picture, made again when anything it shows has changed.
    // The painter is in board points, `pixelRatio` device pixels each.
    void paint(QPainter &painter, const QRectF &note, const QList<NoteMark> &marks, const QColor &ink,
        double zoom, double pixelRatio);
    // Pictures made since the layer was created.
    int renderings() const { return m_renderings; }

private:
    struct Key
    {
        QSize size;
        double zoom = 0;
        double pixelRatio = 0;
        QColor ink;
        QList<NoteMark> marks;

        bool operator==(const Key &) const = default;
    };

    Key m_key;
    QImage m_image;
    int m_renderings = 0;
};
