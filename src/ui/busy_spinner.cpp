/*
 * Draws a ring of spokes whose highlight moves round while the widget is visible. An endless
 * animation counts through the spokes and asks for a repaint only when the whole step changes.
 * Showing the widget starts the count and hiding it stops it, so nothing ticks out of sight.
 */
#include "ui/busy_spinner.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int spokes = 12;
}

BusySpinner::BusySpinner(int side, QWidget *parent)
    : QWidget(parent)
    , m_side(side)
    , m_turn(new QVariantAnimation(this))
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn->setStartValue(0);
    m_turn->setEndValue(spokes);
    m_turn->setDuration(1000);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // The end value 12 is the same spoke as 0, so the modulo folds it back and the step stays
        // a valid index.
        const int step = value.toInt() % spokes;
        if (step != m_step) {
            m_step = step;
            update();
        }
    });
}

bool BusySpinner::turning() const
{
    return m_turn->state() == QAbstractAnimation::Running;
}

void BusySpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_turn->start();
}

void BusySpinner::hideEvent(QHideEvent *event)
{
    m_turn->stop();
    QWidget::hideEvent(event);
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = m_side / 2.0;
    const double width = std::max(1.5, m_side / 9.0);
    painter.translate(radius, radius);
    QColor colour = palette().color(QPalette::WindowText);
    for (int n = 0; n < spokes; ++n) {
        // The newest spoke is the darkest; the others fade behind it.
        const int age = (m_step - n + spokes) % spokes;
        // With the step at 0, spoke 11 has age 1 and alpha about 0.93, while spoke 1 has age 11
        // and alpha 0.25.
        colour.setAlphaF(1.0 - 0.75 * age / (spokes - 1));
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.rotate(360.0 * n / spokes);
        painter.drawLine(QPointF(0, -radius * 0.5), QPointF(0, -radius + width / 2));
        painter.restore();
    }
}
