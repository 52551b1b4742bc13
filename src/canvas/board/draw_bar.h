#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class CanvasStore;
class CanvasViewport;
class QAbstractButton;

// The floating capsule of free-hand drawing: the three tools, three thicknesses, nine colours,
// undo, redo and "Done".
class DrawBar : public QWidget
{
    Q_OBJECT
public:
    static const QStringList &drawColours();
    static const QStringList &thicknessNames();

    DrawBar(CanvasStore *store, CanvasViewport *viewport, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // The button with that accessible name, for tests and screen readers.
    QAbstractButton *button(const QString &name) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QPointer<CanvasStore> m_store;
    QPointer<CanvasViewport> m_viewport;
    QAbstractButton *m_undo = nullptr;
    QAbstractButton *m_redo = nullptr;
};
