#pragma once

#include <QPainterPath>
#include <QWidget>
#include <optional>

// A luggage tag pointing left: a 6-point point and right corners of radius 3.5.
QPainterPath luggageTagPath(const QRectF &rect);

// A pin's name on a tag in its palette colour, or on a translucent white tag without one.
class PinBadge : public QWidget
{
    Q_OBJECT
public:
    PinBadge(const QString &name, const std::optional<QString> &color, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    const std::optional<QString> &color() const { return m_color; }
    void setBadge(const QString &name, const std::optional<QString> &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double height = 14;
    static constexpr double leadingInset = 13;
    static constexpr double trailingInset = 6;
    static constexpr double holeDiameter = 3;
    static constexpr double holeInset = 6;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    std::optional<QString> m_color;
};
