/*
 * Paints a fixed-size square button itself, a translucent black rounded background under a tinted
 * symbol, with the same look when hovered or pressed, and runs the stored action on a click.
 */
#include "ui/action_tile.h"

#include "ui/surface_shape.h"
#include "platform/symbol_images.h"

#include <QPainter>

namespace {
constexpr double cornerRadius = 6;
constexpr double symbolSize = 11;
constexpr double backgroundOpacity = 0.35;
} // namespace

ActionTile::ActionTile(const QString &symbol, const QColor &tint, const QString &help,
    std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_tint(tint)
    , m_action(std::move(action))
{
    setFixedSize(side, side);
    // A plain button: it never takes the focus from the search field.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setToolTip(help);
    // The button has no text, so the help string also describes it to assistive technology.
    setAccessibleDescription(help);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // An empty action is allowed and makes the click do nothing; calling an empty
        // std::function would throw.
        if (m_action)
            m_action();
    });
}

void ActionTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, backgroundOpacity));
    painter.drawPath(continuousRoundedRect(rect(), cornerRadius));
    SymbolImages::draw(painter, rect(), m_symbol, symbolSize, m_tint);
}
