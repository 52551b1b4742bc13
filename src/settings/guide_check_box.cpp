/*
 * The box is painted here from the widget's palette, while the desktop style still lays out the
 * checkbox and paints its label. Each paint fills one style option from the widget and asks the
 * style where the label, indicator and focus frame belong. The box goes into the indicator's
 * rectangle, and the focus frame comes last, when the widget has focus.
 */
#include "settings/guide_check_box.h"

#include "settings/onboarding_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace {

// The box in the palette's look, checked or not, centred in `rect`.
void paintBox(QPainter &painter, const QRectF &rect, const QPalette &palette, bool checked, bool down)
{
    using namespace OnboardingColors;
    // The smallest of the three wins: a 20 by 13 indicator gets a box of 13, and no box grows past
    // 16.
    const double side = std::min({rect.width(), rect.height(), 16.0});
    const QRectF box(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Pulled in by half the outline's width, so the 1-wide pen stays inside the box.
    shape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
    if (checked) {
        painter.fillPath(shape, accent(palette, down ? 0.75 : 1.0));
        QPainterPath tick;
        tick.moveTo(box.left() + side * 0.25, box.top() + side * 0.52);
        tick.lineTo(box.left() + side * 0.43, box.top() + side * 0.7);
        tick.lineTo(box.left() + side * 0.76, box.top() + side * 0.32);
        painter.setPen(
            QPen(palette.color(QPalette::HighlightedText), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
    } else {
        painter.fillPath(shape, primary(palette, down ? 0.12 : 0.04));
        // Half the text's strength: plain against the window in either look.
        painter.setPen(QPen(primary(palette, 0.5), 1.0));
        painter.drawPath(shape);
    }
    painter.restore();
}

} // namespace

GuideCheckBox::GuideCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
}

void GuideCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the copy's rectangle is narrowed to the contents; the later subElementRect() calls need
    // the option that spans the whole widget.
    QStyleOptionButton label = option;
    label.rect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    painter.drawControl(QStyle::CE_CheckBoxLabel, label);
    paintBox(painter, QRectF(style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this)), palette(),
        isChecked(), isDown());
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies the state and palette, but also the checkbox's rectangle, so the focus rectangle
        // has to be set after this.
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_CheckBoxFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
