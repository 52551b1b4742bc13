/*
 * Draws a note's colour as a round swatch and opens a popover whose choices go straight to the
 * store. The button holds a copy of the note, so a choice shows here and in the panel once
 * setItem() brings the changed note back. Popover and panel are created on the first opening and
 * reused; m_open says whether they are showing, and the popover's closed signal clears it.
 */
#include "canvas/board/sticky_picker_button.h"

#include "canvas/board/sticky_picker_panel.h"
#include "canvas/model/canvas_colors.h"
#include "canvas/model/canvas_store.h"
#include "ui/hover_name.h"
#include "ui/popover.h"

#include <QPainter>

QString paletteDisplayName(const QString &key)
{
    if (key == QLatin1String("sky"))
        return QStringLiteral("Sky");
    if (key == QLatin1String("rose"))
        return QStringLiteral("Rose");
    if (key == QLatin1String("peach"))
        return QStringLiteral("Peach");
    if (key == QLatin1String("lilac"))
        return QStringLiteral("Lilac");
    if (key == QLatin1String("peri"))
        return QStringLiteral("Periwinkle");
    return QStringLiteral("Stone");
}

// Solid puts white on the full colour; otherwise the full colour is the text on its tint.
StickySwatch stickySwatch(const std::optional<QString> &key, bool solid)
{
    if (solid)
        return {paletteColor(key), QColor(Qt::white)};
    return {paletteTint(key), paletteColor(key)};
}

// The order matters: the panel lays out its swatches in it and finds them again by index.
const QStringList &StickyPickerButton::colourKeys()
{
    static const QStringList keys {QStringLiteral("sky"), QStringLiteral("rose"), QStringLiteral("peach"),
        QStringLiteral("lilac"), QStringLiteral("peri"), QStringLiteral("stone")};
    return keys;
}

StickyPickerButton::StickyPickerButton(const CanvasItem &item, CanvasStore *store, QWidget *parent)
    : QAbstractButton(parent)
    , m_item(item)
    , m_store(store)
{
    setFixedSize(sizeHint());
    setCursor(Qt::ArrowCursor);
    HoverName::attach(this, QStringLiteral("Colour and background"));
    connect(this, &QAbstractButton::clicked, this, &StickyPickerButton::toggle);
}

StickyPickerButton::~StickyPickerButton() = default;

Popover *StickyPickerButton::popover() const
{
    // The popover object is kept after closing, so its pointer alone does not tell whether it is
    // open.
    return m_open ? m_popover.data() : nullptr;
}

void StickyPickerButton::setItem(const CanvasItem &item)
{
    // Compared before the copy is replaced. A note that merely moved is stored but causes no
    // repaint.
    const bool restyled = item.color != m_item.color || item.fill != m_item.fill;
    m_item = item;
    if (!restyled)
        return;
    update();
    if (m_panel)
        m_panel->setNote(m_item.color, m_item.fill == QLatin1String("solid"));
}

void StickyPickerButton::toggle()
{
    if (m_open) {
        // m_open is left alone here, as the closed signal resets it however the popover is closed.
        m_popover->close();
        return;
    }
    if (!m_popover) {
        // The callbacks carry the id and a guarded store instead of the button. The id stays that
        // of the first opening, so setItem() has to be given the same note throughout.
        const QUuid id = m_item.id;
        const QPointer<CanvasStore> store = m_store;
        m_panel = new StickyPickerPanel(
            [store, id](const QString &key) {
                if (store)
                    store->setNoteColor(id, key);
            },
            [store, id](bool solid) {
                if (store)
                    store->setNoteFill(id, solid);
            });
        m_popover = new Popover(m_panel, this);
        m_popover->setObjectName(QStringLiteral("stickyPicker"));
        connect(m_popover, &Popover::closed, this, [this] { m_open = false; });
    }
    // A newly made panel knows no note yet, so it is filled in before it is shown.
    m_panel->setNote(m_item.color, m_item.fill == QLatin1String("solid"));
    m_open = true;
    m_popover->open();
}

void StickyPickerButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const StickySwatch swatch = stickySwatch(m_item.color, m_item.fill == QLatin1String("solid"));
    // Converted to QRectF before taking the centre: 34 by 32 then gives (17, 16), where the
    // integer centre would be (16, 15).
    const QRectF circle(QRectF(rect()).center() - QPointF(8, 8), QSizeF(16, 16));
    painter.setPen(Qt::NoPen);
    // Pressed, the fill is darkened by a factor of 1.15 as feedback.
    painter.setBrush(isDown() ? swatch.fill.darker(115) : swatch.fill);
    painter.drawEllipse(circle);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(palette().color(QPalette::WindowText), 0.3), 1));
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
}

void StickyPickerButton::hideEvent(QHideEvent *event)
{
    QAbstractButton::hideEvent(event);
    // The bar going away closes the popover with it.
    if (m_open)
        m_popover->close();
}
