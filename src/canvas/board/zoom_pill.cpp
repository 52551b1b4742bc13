/*
 * Builds the row of zoom controls and the actions behind it. Each button runs a free function on
 * the viewport through a guarded pointer; the function changes the zoom and then commits the view.
 * The percentage button rewrites its text whenever the viewport signals a change, so the label
 * does not depend on which control caused it.
 */
#include "canvas/board/zoom_pill.h"

#include "canvas/board/canvas_viewport.h"
#include "ui/bar_button.h"
#include "ui/hover_name.h"
#include "ui/key_sequence_text.h"
#include "ui/tabular_text.h"
#include "ui/text_styles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

namespace {

void zoomBy(CanvasViewport &viewport, double factor)
{
    // The middle of the board is the anchor, so the canvas scales around what is shown there.
    const QSizeF size = viewport.size();
    viewport.zoom(viewport.zoom() * factor, QPointF(size.width() / 2, size.height() / 2));
    viewport.commit();
}

// The percentage: a plain button whose 46 x 30 frame is hit as a whole.
class PercentButton : public QAbstractButton
{
public:
    PercentButton(CanvasViewport *viewport, QWidget *parent)
        : QAbstractButton(parent)
        , m_viewport(viewport)
    {
        setFixedSize(46, 30);
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
        HoverName::attach(this, withKeys(QStringLiteral("Reset to 100%"), Qt::CTRL | Qt::Key_0));
        connect(viewport, &CanvasViewport::changed, this, [this] {
            // The old text is kept to compare: a zoom going from 1.001 to 1.004 reads 100% both
            // times.
            const QString text = this->text();
            setText(m_viewport ? zoomPercentText(m_viewport->zoom()) : QString());
            if (text != this->text())
                update();
        });
        setText(zoomPercentText(viewport->zoom()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QColor colour = palette().color(QPalette::WindowText);
        if (isDown())
            colour.setAlphaF(0.5);
        painter.setPen(colour);
        drawTabularText(painter, QRectF(rect()), systemFont(12, QFont::Medium), text());
    }

private:
    QPointer<CanvasViewport> m_viewport;
};

} // namespace

QString zoomPercentText(double zoom)
{
    // lround takes halves away from zero, so 0.125 gives 12.5 and reads 13%.
    return QString::number(std::lround(zoom * 100)) + QLatin1Char('%');
}

void zoomPillOut(CanvasViewport &viewport)
{
    zoomBy(viewport, 1 / ZoomPill::factor);
}

void zoomPillIn(CanvasViewport &viewport)
{
    zoomBy(viewport, ZoomPill::factor);
}

void zoomPillActualSize(CanvasViewport &viewport)
{
    // At zoom 1 with no pan, a canvas point shows at its own coordinates.
    viewport.setZoom(1);
    viewport.setPan(QSizeF(0, 0));
    viewport.commit();
}

ZoomPill::ZoomPill(CanvasViewport *viewport, QWidget *parent)
    : QWidget(parent)
    , m_viewport(viewport)
{
    setProperty(HoverName::aboveProperty, true);
    setProperty(HoverName::edgeProperty, int(Qt::AlignRight));
    // The viewport is checked at click time, because the pill does not own it and may outlive it.
    const auto run = [this](void (*action)(CanvasViewport &)) {
        return [this, action] {
            if (m_viewport)
                action(*m_viewport);
        };
    };
    m_out = new ToolbarIcon(QStringLiteral("minus"),
        withKeys(QStringLiteral("Zoom out"), Qt::CTRL | Qt::Key_Minus), std::nullopt, run(zoomPillOut), this);
    // The percentage reads the zoom while it is built, so the viewport must exist here.
    m_percent = new PercentButton(viewport, this);
    connect(m_percent, &QAbstractButton::clicked, this, run(zoomPillActualSize));
    m_in = new ToolbarIcon(QStringLiteral("plus"),
        withKeys(QStringLiteral("Zoom in"), Qt::CTRL | Qt::Key_Plus), std::nullopt, run(zoomPillIn), this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    row->addWidget(m_out);
    row->addWidget(m_percent);
    row->addWidget(m_in);
}
