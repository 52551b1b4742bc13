#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>
#include <optional>

// The square symbol button of the zoom pill (ToolbarIcon, 30 pt) and of the item bars
// (BarButton, 32 pt): the symbol at 13 pt medium in a square that is hit as a whole, with its
// help text as hover label and accessible name. No bezel; dimmed while pressed or disabled.
class BarButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int side = 32;

    BarButton(const QString &symbol, const QString &help, std::optional<QColor> tint,
        std::function<void()> action, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return QSize(m_side, m_side); }

protected:
    BarButton(int side, const QString &symbol, const QString &help, std::optional<QColor> tint,
        std::function<void()> action, QWidget *parent);
    void paintEvent(QPaintEvent *event) override;

private:
    int m_side;
    QString m_symbol;
    std::optional<QColor> m_tint;
};

class ToolbarIcon : public BarButton
{
    Q_OBJECT
public:
    static constexpr int side = 30;

    ToolbarIcon(const QString &symbol, const QString &help, std::optional<QColor> tint,
        std::function<void()> action, QWidget *parent = nullptr);
};

// The thin separator of the bars: a 1 x 18 pt line with `space` either side, beyond the row's
// own spacing.
class BarDivider : public QWidget
{
public:
    explicit BarDivider(QWidget *parent = nullptr, double space = 2.5);
    QSize sizeHint() const override { return m_natural; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize m_natural;
};

// The hairline that keeps white controls apart from a light surface.
QColor lightSurfaceEdge();

// The white capsule text button of the pills ("Done", "Add", "Crop"): 12 pt semibold black,
// with a hairline edge on a light surface. Made smaller, its text shrinks with it.
QAbstractButton *pillButtonLabel(
    const QString &title, double height, double padding, QWidget *parent = nullptr);
// A symbol at a size and weight centred in a square that is hit as a whole; made smaller, the
// symbol shrinks with it.
QAbstractButton *symbolButtonLabel(const QString &symbol, const QString &help, QFont::Weight weight,
    double side, double fontSize, QWidget *parent = nullptr);
