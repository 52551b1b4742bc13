/*
 * Paints a still picture from top to bottom, with y moving down past a bar, the text line with its
 * caret, and a second bar. The constructor's height repeats the same steps, so a change to the
 * layout must be made in both places.
 */
#include "settings/typing_field.h"

#include "settings/onboarding_colors.h"
#include "ui/surface_shape.h"

#include <QFontDatabase>
#include <QPainter>

namespace {

constexpr double inset = 16;
constexpr double spacing = 10;
constexpr double lineHeight = 16;

QFont monoFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    return font;
}

const QString typed = QStringLiteral("git pull --rebase");

} // namespace

TypingField::TypingField(QWidget *parent)
    : QWidget(parent)
{
    // The height comes to 32 + 6 + 10 + 16 + 10 + 6 = 80.
    setFixedSize(230, qCeil(2 * inset + 6 + spacing + lineHeight + spacing + 6));
}

void TypingField::paintEvent(QPaintEvent *)
{
    using namespace OnboardingColors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colors = palette();
    const QRectF frame = rect();
    paintCard(painter, frame, 18, primary(colors, 0.06), primary(colors, 0.12));

    double y = inset;
    painter.fillPath(SurfaceShape::capsule().path(QRectF(inset, y, 120, 6)), primary(colors, 0.12));
    y += 6 + spacing;
    const QFont font = monoFont();
    // Measured with the font that draws the text, so the caret at textWidth + 2 lands just behind
    // the last character.
    const double textWidth = QFontMetricsF(font).horizontalAdvance(typed);
    painter.setPen(primary(colors));
    painter.setFont(font);
    painter.drawText(QRectF(inset, y, textWidth + 1, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, typed);
    painter.fillRect(QRectF(inset + textWidth + 2, y, 2, lineHeight), accent(colors));
    y += lineHeight + spacing;
    painter.fillPath(SurfaceShape::capsule().path(QRectF(inset, y, 170, 6)), primary(colors, 0.12));
}
