#pragma once

#include "canvas/model/canvas_colors.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QUuid>
#include <QWidget>

class QAbstractButton;
class QBoxLayout;
class QLayout;

class CanvasStore;

// The floating row of the note being drawn on: pen, highlighter and eraser, four colours and the
// stroke-only undo and redo. It stands beside the note, below or above it, and moves along as
// far as it must to keep every control on the board; its sizes are points at every zoom.
class NotePenRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 34;
    // Room around the capsule for its shadow.
    static constexpr int shadowMargin = 12;
    // The least room the capsule keeps from the board's edges.
    static constexpr int boardMargin = 8;

    NotePenRow(CanvasStore *store, QWidget *parent = nullptr);

    // Follows the note's colours and the store's pen and undo state. The row takes one line when
    // its capsule fits `offeredWidth` points, else it folds its undo and redo onto a second line.
    void setNote(const QUuid &id, const StickyColors &colors, bool solid, double offeredWidth);
    // The width the row is offered beside a note shown at `note` on a board `boardWidth` points
    // wide: the room from the note's leading edge, or the board's when the note starts further
    // left, to the board's edge.
    static double offeredWidth(const QRectF &note, double boardWidth);
    // The widget's top-left for a capsule of `capsule` size beside a note shown at `note` on a
    // board of `board` size: the row's leading edge on the note's, 8 points under it, or above it
    // near the board's bottom; moved only as far as keeps it on the board.
    static QPoint placement(const QRectF &note, QSizeF board, QSize capsule);
    // Whether the undo and redo stand on a second line.
    bool twoLines() const;
    // The capsule without the room of its shadow.
    QSize capsuleSize() const;
    // The four colour keys of a solid or tinted note.
    static QStringList colourKeys(bool solid);
    // Whether the row's undo or redo may replay a step of this name.
    static bool isStrokeStep(const QString &actionName);
    // A button by its hover label; the colours are "colour 0" to "colour 3".
    QAbstractButton *button(const QString &name) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void setTwoLines(bool two);
    // Re-reads the pen and the undo manager.
    void refresh();
    // The colour is the pen's, and the pen is not the eraser.
    bool colourSelected(const QString &key) const;
    void selectTool(int tool);
    void selectColour(const QString &key);

    QPointer<CanvasStore> m_store;
    QUuid m_id;
    StickyColors m_colors;
    bool m_solid = false;
    QBoxLayout *m_lines = nullptr;
    QLayout *m_tools = nullptr;
    QLayout *m_undo = nullptr;
    QWidget *m_undoSeparator = nullptr;
    int m_oneLineWidth = 0;
};
