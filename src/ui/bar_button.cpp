#include "ui/bar_button.h"

#include "ui/hover_name.h"
#include "ui/symbol_images.h"
#include "ui/text_capsule.h"

#include <QPainter>

namespace {

QColor dimmedFor(const QAbstractButton &button, QColor color)
{
    if (!button.isEnabled())
        color.setAlphaF(color.alphaF() * 0.3);
    else if (button.isDown())
        color.setAlphaF(color.alphaF() * 0.55);
    return color;
}

class PillButton : public QAbstractButton
{
public:
    PillButton(const QString &title, double height, double padding, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setAccessibleName(title);
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        setFont(f);
        setFixedSize(int(std::ceil(QFontMetricsF(f).horizontalAdvance(title) + 2 * padding)), int(height));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintTextCapsule(
            painter, QRectF(rect()), dimmedFor(*this, Qt::white), dimmedFor(*this, Qt::black), text());
    }
};

class SymbolButton : public QAbstractButton
{
public:
    SymbolButton(const QString &symbol, const QString &help, QFont::Weight weight, double side,
        double fontSize, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(symbol)
        , m_fontSize(fontSize)
        , m_weight(weight)
    {
        setAccessibleName(help);
        setFixedSize(int(side), int(side));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The icon font has one weight; heavier symbols are drawn a little larger.
        const double size = m_fontSize * (m_weight >= QFont::DemiBold ? 1.35 : 1.25);
        SymbolImages::draw(
            painter, QRectF(rect()), m_symbol, size, dimmedFor(*this, palette().color(QPalette::WindowText)));
    }

private:
    QString m_symbol;
    double m_fontSize;
    QFont::Weight m_weight;
};

} // namespace

BarButton::BarButton(const QString &symbol, const QString &help, std::optional<QColor> tint,
    std::function<void()> action, QWidget *parent)
    : BarButton(side, symbol, help, tint, std::move(action), parent)
{
}

BarButton::BarButton(int side, const QString &symbol, const QString &help, std::optional<QColor> tint,
    std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , m_side(side)
    , m_symbol(symbol)
    , m_tint(tint)
{
    setFixedSize(side, side);
    setCursor(Qt::ArrowCursor);
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action] { action(); });
    HoverName::attach(this, help);
}

void BarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = m_tint.value_or(palette().color(QPalette::WindowText));
    // 13 pt symbols of the system set are about 16 px glyphs of the icon font; a bar drawn
    // smaller than its natural size gives its buttons less room.
    const double scale = double(width()) / m_side;
    SymbolImages::draw(painter, QRectF(rect()), m_symbol, 16 * scale, dimmedFor(*this, color));
}

ToolbarIcon::ToolbarIcon(const QString &symbol, const QString &help, std::optional<QColor> tint,
    std::function<void()> action, QWidget *parent)
    : BarButton(side, symbol, help, tint, std::move(action), parent)
{
}

BarDivider::BarDivider(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(6, 18);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BarDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor color = palette().color(QPalette::WindowText);
    color.setAlphaF(0.15);
    // 1 pt wide in the middle of the 6 pt: 4 pt on the left would leave 1 for the right. In a
    // bar drawn smaller it stays a whole pixel wide, so it stays crisp.
    painter.fillRect(QRectF((width() - 1) / 2.0, 0, 1, height()), color);
}

QAbstractButton *pillButtonLabel(const QString &title, double height, double padding, QWidget *parent)
{
    return new PillButton(title, height, padding, parent);
}

QAbstractButton *symbolButtonLabel(const QString &symbol, const QString &help, QFont::Weight weight,
    double side, double fontSize, QWidget *parent)
{
    return new SymbolButton(symbol, help, weight, side, fontSize, parent);
}
