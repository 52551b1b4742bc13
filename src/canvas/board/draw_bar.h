#pragma once

#include <QList>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <utility>

class CanvasStore;
class CanvasViewport;
class QAbstractButton;

// The row of free-hand drawing: the three tools, three thicknesses, nine colours, undo, redo and
// "Done". Its host puts it on the pills' capsule. In a narrow window it is drawn smaller, as the
// item bars are.
class DrawBar : public QWidget
{
    Q_OBJECT
public:
    static const QStringList &drawColours();
    static const QStringList &thicknessNames();

    DrawBar(CanvasStore *store, CanvasViewport *viewport, QWidget *parent = nullptr);

    // The width at scale 1.
    int naturalWidth() const;
    // Draws the bar and its controls at `scale` of their natural size, hit areas included.
    void setScale(double scale);
    double scale() const { return m_scale; }
    // Keeps the bar scaled to the width of the board it floats over.
    void fitWidthOf(QWidget *board);
    // The button with that accessible name, for tests and screen readers.
    QAbstractButton *button(const QString &name) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addControl(QWidget *control);
    void fitToScale();
    void refresh();

    QPointer<CanvasStore> m_store;
    QPointer<CanvasViewport> m_viewport;
    QAbstractButton *m_undo = nullptr;
    QAbstractButton *m_redo = nullptr;
    // Each control with its size at scale 1.
    QList<std::pair<QWidget *, QSize>> m_controls;
    double m_scale = 1;
};
