/*
 * Draws a capsule button sized by its title, with fill, focus ring and text colours chosen by
 * whether it is primary. Painting and hit testing use the same capsule path, so the clickable area
 * matches the visible one.
 */
#include "settings/pill_button.h"

#include "settings/onboarding_colors.h"
#include "ui/appearance.h"
#include "ui/surface_shape.h"
#include "ui/text_styles.h"

#include <QPainter>

namespace {
constexpr int pillHeight = 44;
}

PillButton::PillButton(const QString &title, bool primary, QWidget *parent)
    : QAbstractButton(parent)
    , m_primary(primary)
{
    setText(title);
    setAccessibleName(title);
    setFont(systemFont(15, primary ? QFont::DemiBold : QFont::Medium));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(pillHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PillButton::sizeHint() const
{
    // Room on each side: a title 60 wide gives 60 + 2 * 28 = 116 when primary, otherwise 60 + 2 *
    // 22 = 104.
    const int padding = m_primary ? 28 : 22;
    return {fontMetrics().horizontalAdvance(text()) + 2 * padding, pillHeight};
}

bool PillButton::hitButton(const QPoint &pos) const
{
    // Keeps the corners outside the rounded ends from reacting to clicks.
    return SurfaceShape::capsule().path(rect()).contains(pos);
}

void PillButton::paintEvent(QPaintEvent *)
{
    using namespace OnboardingColors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colors = palette();
    QColor fill = m_primary ? accent(colors) : primary(colors, 0.08);
    if (isDown())
        fill = fill.darker(115);
    painter.fillPath(SurfaceShape::capsule().path(rect()), fill);
    if (hasFocus()) {
        // Inside the capsule, in a colour that stands off its fill.
        const QColor ring = m_primary ? adaptiveSurfaceColor().resolved(colors) : accent(colors);
        painter.setPen(QPen(ring, 2));
        // Inset by 2 with a pen 2 wide, the ring covers the band from 1 to 3 inside the edge.
        painter.drawPath(SurfaceShape::capsule().path(QRectF(rect()).adjusted(2, 2, -2, -2)));
    }
    painter.setPen(m_primary ? adaptiveSurfaceColor().resolved(colors) : primary(colors));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
