/*
 * Lays out a row of colour swatches and a row of fill previews, and reports clicks through two
 * callbacks. A click does not mark anything by itself: the marks and colours change when setNote()
 * is called with the note's new look. The buttons are created once and kept in lists whose order
 * the lookups by key and by fill rely on. Each button paints itself from the swatch and mark last
 * given to it.
 */
#include "canvas/board/sticky_picker_panel.h"

#include "canvas/board/sticky_picker_button.h"
#include "canvas/model/canvas_colors.h"
#include "ui/hover_name.h"
#include "ui/surface_shape.h"
#include "ui/text_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The mark is a dynamic property, so isMarked() can read it from a plain QAbstractButton without
// knowing the classes below.
constexpr const char *markedProperty = "marked";

// A choice drawn from its own state; the widget is kept and repainted when the note changes.
class Choice : public QAbstractButton
{
public:
    Choice(QSize size, QWidget *parent)
        : QAbstractButton(parent)
    {
        setFixedSize(size);
        setCursor(Qt::ArrowCursor);
        // A click on a choice leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
    }

    void setState(const StickySwatch &swatch, bool marked)
    {
        // Returns early when nothing differs, which saves repaints as setNote() goes through all
        // the choices. A mark never set reads as false.
        if (swatch == m_swatch && marked == property(markedProperty).toBool())
            return;
        m_swatch = swatch;
        setProperty(markedProperty, marked);
        update();
    }

protected:
    bool marked() const { return property(markedProperty).toBool(); }
    QColor primary() const { return palette().color(QPalette::WindowText); }

    StickySwatch m_swatch;
};

// A round choice for one colour key; the key is fixed, while its fill and contrast follow the
// note's look.
class ColourSwatch : public Choice
{
public:
    static constexpr int side = 24;

    ColourSwatch(const QString &key, QWidget *parent)
        : Choice(QSize(side, side), parent)
        , m_key(key)
    {
        HoverName::attach(this, paletteDisplayName(key));
    }

    QString key() const { return m_key; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r(0, 0, side, side);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_swatch.fill);
        painter.drawEllipse(r);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withOpacity(primary(), 0.2), 0.5));
        // Half the pen's width inwards, so the hairline is not cut off at the widget's edge.
        painter.drawEllipse(r.adjusted(0.25, 0.25, -0.25, -0.25));
        if (marked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_swatch.contrast);
            // The mark is a dot 8 wide, from 8 to 16 in the 24 wide circle, in the contrast colour
            // so that it shows on a solid or tinted fill.
            painter.drawEllipse(QRectF(r.center() - QPointF(4, 4), QSizeF(8, 8)));
        }
    }

private:
    QString m_key;
};

// A preview of one fill with its caption below, drawn in the note's own colour.
class FillOption : public Choice
{
public:
    static constexpr QSize previewSize {64, 40};
    static constexpr int padding = 5;
    static constexpr int captionHeight = 14;

    // Comes to 74 by 69: 64 + 10 across, and 40 + 5 + 14 + 10 down for preview, gap, caption and
    // outer padding.
    FillOption(bool solid, QWidget *parent)
        : Choice(QSize(previewSize.width() + 2 * padding,
                     previewSize.height() + padding + captionHeight + 2 * padding),
            parent)
        , m_solid(solid)
    {
        // The caption is painted by hand, so assistive tools would not find it without this name.
        setAccessibleName(caption());
    }

    bool solid() const { return m_solid; }

protected:
    QString caption() const { return m_solid ? QStringLiteral("Solid") : QStringLiteral("Tinted"); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (marked())
            painter.fillPath(continuousRoundedRect(QRectF(rect()), 9), withOpacity(primary(), 0.12));
        const QRectF preview(QPointF(padding, padding), QSizeF(previewSize));
        painter.fillPath(continuousRoundedRect(preview, 6), m_swatch.fill);
        painter.setPen(m_swatch.contrast);
        painter.setFont(systemFont(13, QFont::DemiBold));
        painter.drawText(preview, Qt::AlignCenter, QStringLiteral("Aa"));
        painter.setPen(primary());
        // A marked option differs by its bold caption as well as by the background behind it.
        painter.setFont(systemFont(11, marked() ? QFont::DemiBold : QFont::Normal));
        // Starts at 45 + 5 = 50 and ends at 64, which leaves the same 5 below as at the sides.
        const QRectF captionRect(padding, preview.bottom() + padding, preview.width(), captionHeight);
        painter.drawText(captionRect, Qt::AlignCenter, caption());
    }

private:
    bool m_solid;
};

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(systemFont(11, QFont::DemiBold));
    return label;
}

} // namespace

// Both callbacks must be callable, since a click invokes them without a check and an empty
// std::function throws.
StickyPickerPanel::StickyPickerPanel(std::function<void(const QString &key)> chooseColour,
    std::function<void(bool solid)> chooseFill, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    // Ties the panel to its layout's size hint, so it cannot be stretched or squeezed from
    // outside.
    column->setSizeConstraint(QLayout::SetFixedSize);

    m_headings = {heading(QStringLiteral("Colour"), this), heading(QStringLiteral("Background"), this)};
    column->addWidget(m_headings[0]);
    auto *colours = new QHBoxLayout;
    colours->setSpacing(8);
    for (const QString &key : StickyPickerButton::colourKeys()) {
        auto *swatch = new ColourSwatch(key, this);
        connect(swatch, &QAbstractButton::clicked, this, [chooseColour, key] { chooseColour(key); });
        colours->addWidget(swatch, 0, Qt::AlignVCenter);
        // Appended in the order of colourKeys(), which colourButton() depends on.
        m_colours.append(swatch);
    }
    column->addLayout(colours);

    column->addWidget(m_headings[1]);
    auto *fills = new QHBoxLayout;
    fills->setSpacing(8);
    // False comes first, so index 0 is the tinted option and index 1 the solid one, as
    // fillButton() expects.
    for (const bool solid : {false, true}) {
        auto *option = new FillOption(solid, this);
        connect(option, &QAbstractButton::clicked, this, [chooseFill, solid] { chooseFill(solid); });
        fills->addWidget(option);
        m_fills.append(option);
    }
    fills->addStretch();
    column->addLayout(fills);
    // Needs both headings to exist; later palette changes repeat it through changeEvent().
    styleHeadings();
}

void StickyPickerPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The headings carry a palette set by hand, so their colour has to be derived again when the
    // panel's changes. This sets the labels' palettes, not the panel's, and so does not come back
    // here.
    if (event->type() == QEvent::PaletteChange)
        styleHeadings();
}

void StickyPickerPanel::styleHeadings()
{
    // The secondary colour of the panel's own appearance, which the popover sets on opening.
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, secondaryColor(palette()));
    for (QLabel *label : std::as_const(m_headings))
        label->setPalette(secondary);
}

// Each row varies one thing and takes the other from the note: swatches show their own colour in
// the note's fill, previews show the note's colour in their own fill. For a solid note of the
// family sky, all six swatches are solid with sky marked, and both previews use the note's colour
// with Solid marked.
void StickyPickerPanel::setNote(const std::optional<QString> &color, bool solid)
{
    // The mark is decided by family, not by the raw colour, which may be absent.
    const QString family = paletteFamily(color);
    for (QAbstractButton *button : std::as_const(m_colours)) {
        // The cast holds because the constructor puts nothing but ColourSwatch objects in this
        // list; the same goes for FillOption below.
        auto *swatch = static_cast<ColourSwatch *>(button);
        swatch->setState(stickySwatch(swatch->key(), solid), swatch->key() == family);
    }
    for (QAbstractButton *button : std::as_const(m_fills)) {
        auto *option = static_cast<FillOption *>(button);
        option->setState(stickySwatch(color, option->solid()), option->solid() == solid);
    }
}

QAbstractButton *StickyPickerPanel::colourButton(const QString &key) const
{
    const qsizetype index = StickyPickerButton::colourKeys().indexOf(key);
    // A key outside the six gives null, so callers have to check.
    return index < 0 ? nullptr : m_colours[index];
}

QAbstractButton *StickyPickerPanel::fillButton(bool solid) const
{
    return m_fills[solid ? 1 : 0];
}

bool StickyPickerPanel::isMarked(const QAbstractButton *button)
{
    // Null and buttons that never had the property both count as unmarked.
    return button && button->property(markedProperty).toBool();
}
