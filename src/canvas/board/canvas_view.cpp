#include "canvas/board/canvas_view.h"

#include "canvas/board/canvas_viewport.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/model/canvas_store.h"
#include "platform/platform.h"
#include "platform/screens.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

namespace {
constexpr double pillTop = 52;
constexpr double pillHeight = 30;
constexpr double pillPadding = 16;
} // namespace

CanvasView::CanvasView(CanvasStore &store, CanvasSettings &settings, CanvasViewport &viewport,
    std::function<void()> onPaste, std::function<void(const CanvasTemplate &)> onUseTemplate, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_settings(settings)
    , m_viewport(&viewport)
    , m_onPaste(std::move(onPaste))
    , m_onUseTemplate(std::move(onUseTemplate))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    const auto repaint = [this] { update(); };
    connect(&store, &CanvasStore::stateChanged, this, repaint);
    connect(&viewport, &CanvasViewport::changed, this, repaint);
    connect(&settings, &CanvasSettings::changed, this, repaint);
}

CanvasView::~CanvasView() = default;

QColor CanvasView::boardColor(bool light, bool translucent)
{
    const float level = light ? 0.96f : 0.11f;
    return QColor::fromRgbF(level, level, level, translucent ? 0.88f : 1.0f);
}

QString CanvasView::pillText() const
{
    if (!m_viewport)
        return {};
    if (m_viewport->exporting())
        return QStringLiteral("Exporting…");
    return m_viewport->notice().value_or(QString());
}

void CanvasView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_viewport)
        m_viewport->setSize(QSizeF(event->size()));
}

void CanvasView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool light = m_store && m_store->meta.light.value_or(false);
    const bool translucent
        = !m_settings.solidBackground() && platform().screens && platform().screens->isCompositing();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), boardColor(light, translucent));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!m_store || !m_viewport)
        return;
    painter.save();
    painter.translate(m_viewport->pan().width(), m_viewport->pan().height());
    painter.scale(m_viewport->zoom(), m_viewport->zoom());
    m_store->render(m_store->items(), painter, light, m_viewport->zoom() * devicePixelRatioF());
    painter.restore();
    const QString pill = pillText();
    if (!pill.isEmpty())
        paintPill(painter, pill, light);
}

void CanvasView::paintPill(QPainter &painter, const QString &text, bool light) const
{
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    const double width = painter.fontMetrics().horizontalAdvance(text) + 2 * pillPadding;
    const QRectF pill((this->width() - width) / 2, pillTop, width, pillHeight);
    QPainterPath shape;
    shape.addRoundedRect(pill, pillHeight / 2, pillHeight / 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, light ? QColor(255, 255, 255, 235) : QColor(48, 48, 52, 235));
    painter.setPen(QPen(light ? QColor(0, 0, 0, 30) : QColor(255, 255, 255, 36), 1));
    painter.drawPath(shape);
    painter.setPen(light ? QColor(29, 29, 31) : QColor(236, 236, 238));
    painter.drawText(pill, Qt::AlignCenter, text);
}
