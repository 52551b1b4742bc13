#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>

// The small square icon button of a history row. The whole 24-point square takes clicks.
class ActionTile : public QAbstractButton
{
    Q_OBJECT
public:
    ActionTile(const QString &symbol, const QColor &tint, const QString &help, std::function<void()> action,
        QWidget *parent = nullptr);

    const QString &symbol() const { return m_symbol; }
    const QColor &tint() const { return m_tint; }
    QString help() const { return toolTip(); }

    QSize sizeHint() const override { return {side, side}; }

    static constexpr int side = 24;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QColor m_tint;
    std::function<void()> m_action;
};
