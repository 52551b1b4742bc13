#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class CanvasStore;
class CanvasViewport;
class QAbstractButton;

// The pill in the board's bottom-left corner: add a sticky note, a dorel, a text box or a
// link card, draw on the board, undo and redo. Every add first ends whatever mode the canvas is in.
class CanvasToolsPill : public QWidget
{
    Q_OBJECT
public:
    CanvasToolsPill(CanvasStore *store, CanvasViewport *viewport, QWidget *parent = nullptr);

    // The buttons in order: note, dorel, text, link, pen, undo, redo.
    QList<QAbstractButton *> buttons() const { return m_buttons; }
    // The width at scale 1.
    int naturalWidth() const;
    // Draws the pill and its buttons at `scale` of their natural size, hit areas included: the
    // zoom pill may leave it less room than that in a narrow window.
    void setScale(double scale);
    double scale() const { return m_scale; }

    // Ends cropping, editing, drawing on a note, erasing, the selection, picture zoom, the
    // draw tool and text placing.
    static void resetModes(CanvasStore &store, CanvasViewport &viewport);
    static void toggleTextPlacing(CanvasStore &store, CanvasViewport &viewport);
    static void openLinkCard(CanvasStore &store, CanvasViewport &viewport);
    // Puts the draw tool down when one is chosen, else leaves focus mode, ends every mode and
    // takes up the pen.
    static void toggleDrawing(CanvasStore &store, CanvasViewport &viewport);

private:
    void add(const QString &symbol, const QString &help, std::function<bool()> selected,
        std::function<void(CanvasStore &, CanvasViewport &)> action);
    void addControl(QWidget *control);
    void fitToScale();

    QPointer<CanvasStore> m_store;
    QPointer<CanvasViewport> m_viewport;
    QList<QAbstractButton *> m_buttons;
    // Each control with its size at scale 1.
    QList<std::pair<QWidget *, QSize>> m_controls;
    double m_scale = 1;
};
