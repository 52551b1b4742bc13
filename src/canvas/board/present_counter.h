#pragma once

#include <QPointer>
#include <QWidget>

class CanvasViewport;
class QAbstractButton;

// "3 of 4" for the slide shown (0-based) among `count`.
QString presentCounterText(int index, int count);

// The capsule at the bottom of a presentation: previous, "k of n", next and End.
class PresentCounter : public QWidget
{
    Q_OBJECT
public:
    explicit PresentCounter(CanvasViewport *viewport, QWidget *parent = nullptr);

    QString text() const;
    QAbstractButton *button(const QString &help) const;

private:
    QPointer<CanvasViewport> m_viewport;
};
