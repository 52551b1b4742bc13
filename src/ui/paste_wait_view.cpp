/*
 * Lays out a pill of fixed size with a spinner and one line of text, centred by the stretches at
 * both ends of the row. The spinner runs itself: being shown starts a repeating timer that
 * advances a step and asks for a repaint, and being hidden drops the timer.
 */
#include "ui/paste_wait_view.h"

#include "platform/main_queue.h"
#include "platform/platform.h"
#include "ui/glass_surface.h"
#include "ui/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <memory>

namespace {
constexpr int spinnerSide = 16;
constexpr int spokes = 8;
// Eight steps of 0.125 s make one turn a second.
constexpr double spinInterval = 1.0 / spokes;
} // namespace

// A small indeterminate spinner; it turns only while shown.
class PasteWaitView::Spinner : public QWidget
{
public:
    explicit Spinner(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(spinnerSide, spinnerSide);
    }

protected:
    void showEvent(QShowEvent *) override
    {
        m_timer = platform().mainQueue->scheduleRepeating(spinInterval, spinInterval / 10, [this] {
            m_step = (m_step + 1) % spokes;
            update();
        });
    }
    void hideEvent(QHideEvent *) override { m_timer.reset(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        const QColor base = palette().color(QPalette::WindowText);
        for (int spoke = 0; spoke < spokes; ++spoke) {
            // With m_step at 3, spoke 3 gets 0 and opacity 0.2, spoke 4 gets 1 and about 0.31, and
            // spoke 2 gets 7 and 1.0. Adding spokes before the remainder keeps it from going
            // negative.
            QColor color = base;
            // The leading spoke is darkest; those behind it fade.
            color.setAlphaF(0.2 + 0.8 * ((spoke - m_step + spokes) % spokes) / (spokes - 1.0));
            painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
            painter.save();
            painter.rotate(360.0 * spoke / spokes);
            // Drawn upwards, from 3.52 to 7.2 units off the centre; the rotation puts it in place,
            // and restore undoes that for the next spoke.
            painter.drawLine(QPointF(0, -spinnerSide * 0.22), QPointF(0, -spinnerSide * 0.45));
            painter.restore();
        }
    }

private:
    std::unique_ptr<RepeatingTimer> m_timer;
    int m_step = 0;
};

PasteWaitView::PasteWaitView(QWidget *parent)
    : QWidget(parent)
{
    auto *content = new QWidget();
    auto *text = new QLabel(tr("Pasting your screenshot…"), content);
    text->setFont(systemFont(13, QFont::Medium));
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addStretch();
    row->addWidget(new Spinner(content), 0, Qt::AlignVCenter);
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(glassSurface(content, SurfaceShape::capsule()));
    // showPasteWait rounds the window by half this height, to match the capsule.
    setFixedSize(width, height);
}
