#pragma once

#include "canvas/model/canvas_colors.h"

#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QUuid>
#include <QWidget>

class QAbstractButton;

class CanvasStore;

// The floating row of the note being drawn on: pen, highlighter and eraser, four colours and the
// stroke-only undo and redo. It stands beside the note, below or above it, clipped by the board;
// its sizes are points at every zoom.
class NotePenRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 34;
    // Room around the capsule for its shadow.
    static constexpr int shadowMargin = 12;

    NotePenRow(CanvasStore *store, QWidget *parent = nullptr);

    // Follows the note's colours and the store's pen and undo state.
    void setNote(const QUuid &id, const StickyColors &colors, bool solid);
    // The widget's top-left for a note shown at `note` on a board `boardHeight` points high: the
    // row's leading edge on the note's, 8 points under it, or above it near the board's bottom.
    static QPoint placement(const QRectF &note, double boardHeight);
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
    void selectTool(int tool);
    void selectColour(const QString &key);

    QPointer<CanvasStore> m_store;
    QUuid m_id;
    StickyColors m_colors;
    bool m_solid = false;
};
