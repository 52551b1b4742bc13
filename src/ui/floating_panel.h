#pragma once

#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>

// A frameless floating window that stays above others, takes the keyboard and can be
// dragged by its background. Escape runs onCancel when one is set.
class FloatingPanel : public QWidget
{
    Q_OBJECT
public:
    explicit FloatingPanel(QWidget *parent = nullptr);

    std::function<void()> onCancel;

    void setMovableByWindowBackground(bool movable) { m_movableByBackground = movable; }

Q_SIGNALS:
    // The window moved on screen.
    void moved();
    // The window lost the keyboard focus to another window.
    void resignedKey();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void keyboardTaken();

    bool m_movableByBackground = false;
    std::optional<QPointF> m_dragOffset;
};
