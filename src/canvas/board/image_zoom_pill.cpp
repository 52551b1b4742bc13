/*
 * Shows which picture is zoomed and lets the user step to its neighbours or leave the zoom. The
 * buttons keep no position of their own: a click calls the viewport, whose changed signal runs
 * refresh, and refresh works the position out anew for the counter and the arrows. The viewport is
 * held by a QPointer, which turns null when it is destroyed, so it is checked before each use.
 */
#include "canvas/board/image_zoom_pill.h"

#include "canvas/board/canvas_viewport.h"
#include "canvas/model/canvas_item.h"
#include "ui/bar_button.h"
#include "ui/hover_name.h"
#include "ui/tabular_label.h"
#include "ui/text_styles.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int pillHeight = 32;

// A button that is nothing but its centred text: QAbstractButton handles the clicks and leaves the
// painting to paintEvent.
class TextButton : public QAbstractButton
{
public:
    TextButton(const QString &text, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(text);
        setFont(systemFont(12, QFont::DemiBold));
        setFixedHeight(26);
        setCursor(Qt::ArrowCursor);
        // Measured after setFont, or the width would be that of the default font. The extra 20
        // leaves 10 on either side of the centred text.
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
    // With no pictures this gives index 0 and count 0; then 0 > 0 and 0 < -1 both fail, so both
    // arrows are off.
    const QList<CanvasItem> pictures = viewport.pictureOrder();
    return {int(viewport.zoomedIndex(pictures).value_or(0)), int(pictures.size())};
}

ImageZoomPill::ImageZoomPill(CanvasViewport *viewport, QWidget *parent)
    : QWidget(parent)
    , m_viewport(viewport)
{
    setFixedHeight(pillHeight);
    // The pill sits on the board's bottom edge: labels below it would be cut off.
    setProperty(HoverName::aboveProperty, true);
    const auto chevron = [this](const QString &symbol, const QString &help) {
        QAbstractButton *button = symbolButtonLabel(symbol, help, QFont::DemiBold, 26, 11, this);
        button->setCursor(Qt::ArrowCursor);
        HoverName::attach(button, help);
        return button;
    };
    m_previous = chevron(QStringLiteral("chevron.left"), tr("Previous picture (←)"));
    m_next = chevron(QStringLiteral("chevron.right"), tr("Next picture (→)"));
    m_counter = new TabularLabel(54, this);
    m_counter->setFont(systemFont(12, QFont::Medium));
    auto *divider = new BarDivider(this);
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
    // The signal tells only of later changes, so the first state is read here, once the counter
    // and arrows that refresh writes to exist.
    refresh();
}

QSize ImageZoomPill::sizeHint() const
{
    return {layout()->sizeHint().width(), pillHeight};
}

void ImageZoomPill::refresh()
{
    const Position position = m_viewport ? positionOf(*m_viewport) : Position {};
    // The index counts from zero: the third of five pictures has index 2 and reads "3 of 5".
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
