#pragma once

#include <QWidget>

// A transparent strip that moves its window when pressed, as the title strip does, for the
// top edge of a canvas in focus mode when its own controls are hidden.
class WindowDragArea : public QWidget
{
    Q_OBJECT
public:
    static constexpr int height = 28;

    explicit WindowDragArea(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
