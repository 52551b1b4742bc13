#include "canvas/board/image_zoom_pill.h"

#include "canvas/board/canvas_viewport.h"
#include "canvas/model/canvas_item.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int pillHeight = 32;

// A chevron drawn as a stroke in a 26 x 26 point square, like an 11 pt semibold symbol.
class ChevronButton : public QAbstractButton
{
public:
    ChevronButton(bool pointsLeft, const QString &help, QWidget *parent)
        : QAbstractButton(parent)
        , m_pointsLeft(pointsLeft)
    {
        setFixedSize(26, 26);
        setAccessibleName(help);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ink = palette().color(QPalette::WindowText);
        if (!isEnabled())
            ink.setAlphaF(0.3);
        painter.setPen(QPen(ink, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = QRectF(rect()).center();
        const double dx = m_pointsLeft ? 2.5 : -2.5;
        QPainterPath path;
        path.moveTo(c.x() + dx, c.y() - 5);
        path.lineTo(c.x() - dx, c.y());
        path.lineTo(c.x() + dx, c.y() + 5);
        painter.drawPath(path);
    }

private:
    bool m_pointsLeft;
};

class TextButton : public QAbstractButton
{
public:
    TextButton(const QString &text, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(text);
        QFont f = font();
        f.setPointSizeF(12);
        f.setWeight(QFont::DemiBold);
        setFont(f);
        setFixedHeight(26);
        setFixedWidth(fontMetrics().horizontalAdvance(text) + 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

ImageZoomPill::Position ImageZoomPill::positionOf(const CanvasViewport &viewport)
{
    const QList<CanvasItem> pictures = viewport.pictureOrder();
    return {int(viewport.zoomedIndex(pictures).value_or(0)), int(pictures.size())};
}

ImageZoomPill::ImageZoomPill(CanvasViewport *viewport, QWidget *parent)
    : QWidget(parent)
    , m_viewport(viewport)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(pillHeight);

    m_previous = new ChevronButton(true, tr("Previous picture (←)"), this);
    m_next = new ChevronButton(false, tr("Next picture (→)"), this);
    m_counter = new QLabel(this);
    QFont counterFont = font();
    counterFont.setPointSizeF(12);
    counterFont.setWeight(QFont::Medium);
    m_counter->setFont(counterFont);
    m_counter->setMinimumWidth(54);
    m_counter->setAlignment(Qt::AlignCenter);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(16);
    m_back = new TextButton(tr("Back"), this);
    m_back->setAccessibleName(tr("Back to the canvas"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(4);
    for (QWidget *w : {static_cast<QWidget *>(m_previous), static_cast<QWidget *>(m_counter),
             static_cast<QWidget *>(m_next), static_cast<QWidget *>(divider), static_cast<QWidget *>(m_back)})
        row->addWidget(w, 0, Qt::AlignVCenter);

    connect(m_previous, &QAbstractButton::clicked, this, [this] {
        if (m_viewport)
            m_viewport->stepImageZoom(-1);
    });
    connect(m_next, &QAbstractButton::clicked, this, [this] {
        if (m_viewport)
            m_viewport->stepImageZoom(1);
    });
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (m_viewport)
            m_viewport->leaveImageZoom();
    });
    if (m_viewport)
        connect(m_viewport, &CanvasViewport::changed, this, &ImageZoomPill::refresh);
    refresh();
}

QSize ImageZoomPill::sizeHint() const
{
    return {layout()->sizeHint().width(), pillHeight};
}

void ImageZoomPill::refresh()
{
    const Position position = m_viewport ? positionOf(*m_viewport) : Position {};
    m_counter->setText(tr("%1 of %2").arg(position.index + 1).arg(position.count));
    m_previous->setEnabled(position.hasPrevious());
    m_next->setEnabled(position.hasNext());
}

void ImageZoomPill::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (m_viewport)
        m_viewport->showImagePill();
}

void ImageZoomPill::paintEvent(QPaintEvent *)
{
    // The translucent surface: a semi-opaque capsule with a hairline.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.86);
    painter.setBrush(fill);
    painter.setPen(QPen(QColor(255, 255, 255, 31), 1));
    painter.drawRoundedRect(capsule, radius, radius);
}
