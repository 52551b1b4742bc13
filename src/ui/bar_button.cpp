#include "ui/bar_button.h"

#include "ui/hover_name.h"
#include "platform/symbol_images.h"
#include "ui/text_capsule.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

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
        , m_height(height)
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
        // Drawn smaller with a bar scaled down to fit a narrow window.
        QFont f = font();
        f.setPixelSize(std::max(1, int(std::lround(12 * height() / m_height))));
        painter.setFont(f);
        const QRectF frame(rect());
        paintTextCapsule(painter, frame, dimmedFor(*this, Qt::white), dimmedFor(*this, Qt::black), text());
        // White on a light surface needs an edge to stand out.
        if (palette().color(QPalette::WindowText).lightnessF() < 0.5) {
            const QRectF edge = frame.adjusted(0.5, 0.5, -0.5, -0.5);
            painter.setPen(QPen(lightSurfaceEdge(), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(edge, edge.height() / 2, edge.height() / 2);
        }
    }

private:
    double m_height;
};

class SymbolButton : public QAbstractButton
{
public:
    SymbolButton(const QString &symbol, const QString &help, QFont::Weight weight, double side,
        double fontSize, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(symbol)
        , m_side(side)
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
        // The icon font has one weight; heavier symbols are drawn a little larger. A bar scaled
        // down to fit a narrow window draws them smaller.
        const double size
            = m_fontSize * (m_weight >= QFont::DemiBold ? 1.35 : 1.25) * std::min(width(), height()) / m_side;
        SymbolImages::draw(
            painter, QRectF(rect()), m_symbol, size, dimmedFor(*this, palette().color(QPalette::WindowText)));
    }

private:
    QString m_symbol;
    double m_side;
    double m_fontSize;
    QFont::Weight m_weight;
};

} // namespace

QColor lightSurfaceEdge()
{
    return QColor::fromRgbF(0, 0, 0, 0.18f);
}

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

BarDivider::BarDivider(QWidget *parent, double space)
    : QWidget(parent)
    , m_natural(int(std::lround(1 + 2 * space)), 18)
{
    setFixedSize(m_natural);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BarDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor color = palette().color(QPalette::WindowText);
    color.setAlphaF(0.15);
    // 1 pt wide in the middle. In a bar drawn smaller it stays a whole pixel wide, so it stays crisp.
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
