/*
 * Builds and paints one row of the history panel and turns mouse events into signals. The
 * constructor creates the tile group, lets one of two builders place it in a text or picture
 * layout, and then fills it with tiles. Later changes of selection or copied mark go through
 * setState, which rebuilds the tiles and repaints the frame. What the row says and which tiles it
 * offers come from the rule functions; the widgets here only apply their answers.
 */
#include "history-panel/clip_row.h"

#include "history-panel/pin_badge.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "ui/action_tile.h"
#include "ui/busy_spinner.h"
#include "ui/surface_shape.h"
#include "platform/symbol_images.h"
#include "ui/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int iconSide = 30;
constexpr double iconRadius = 8;
constexpr double iconFillOpacity = 0.3;
constexpr double pictureRadius = 10;
constexpr double metaOpacity = 0.85;
constexpr int comingSpinnerSide = 22;
constexpr double comingFillOpacity = 0.12;

class KindIcon : public QWidget
{
public:
    KindIcon(const QString &symbol, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_symbol(symbol)
    {
        setFixedSize(iconSide, iconSide);
        setObjectName(symbol);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(
            continuousRoundedRect(rect(), iconRadius), QColor::fromRgbF(0, 0, 0, iconFillOpacity));
        SymbolImages::draw(painter, rect(), m_symbol, 12, secondaryColor(palette()));
    }

private:
    QString m_symbol;
};

// One line cut at the tail to the width it is given.
class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(const QString &text)
        : m_full(text)
    {
        setTextFormat(Qt::PlainText);
        // The label's own text width is ignored, so a long title cannot widen the row.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Assistive tools get the whole text, since the label's text itself is replaced by the cut
        // one.
        setAccessibleName(text);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from the full text and not from the shown one, so a label that grows again gets its
        // words back.
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};
} // namespace

// The picture filling the row's width, cropped to 150 points high with rounded corners. Until
// its picture is decoded (or written), the box shows that it is coming: a faint fill and a
// turning spinner in its middle.
class ClipRow::Picture : public QWidget
{
public:
    Picture(const QImage &image, QWidget *parent)
        : QWidget(parent)
        , m_spinner(new BusySpinner(comingSpinnerSide, this))
    {
        setFixedHeight(pictureHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setImage(image);
    }

    void setImage(const QImage &image)
    {
        m_image = image;
        // A null image stands for "not there yet": it alone switches the spinner on, and coming()
        // reads the same condition.
        m_spinner->setVisible(m_image.isNull());
        update();
    }
    bool coming() const { return m_image.isNull(); }
    BusySpinner *spinner() const { return m_spinner; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The spinner is in no layout, so it has to be centred by hand whenever the box changes
        // size.
        m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = continuousRoundedRect(rect(), pictureRadius);
        if (m_image.isNull()) {
            QColor fill = secondaryColor(palette());
            fill.setAlphaF(comingFillOpacity);
            painter.fillPath(shape, fill);
            return;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipPath(shape);
        // Scales until both sides are covered, then centres, and the clip cuts the overhang. In a
        // 300x150 box a 400x400 image becomes 300x300 and is drawn from y = -75, which shows its
        // middle half.
        const QSizeF filled = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(
            QPointF((width() - filled.width()) / 2, (height() - filled.height()) / 2), filled);
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
    BusySpinner *m_spinner;
};

ClipRow::ClipRow(const ClipItem &item, const std::optional<QImage> &picture, bool selected, bool copied,
    ActionHandler onAction, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_onAction(std::move(onAction))
    , m_selected(selected)
    , m_copied(copied)
{
    // Without tracking, move events would arrive only while a button is held, and hovered() with
    // them.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(rowAccessibilityLabel(item));

    // Must exist before the content is built, because both builders put this group into their
    // layout and thereby give it a parent.
    m_tileGroup = new QWidget();
    m_tileLayout = new QHBoxLayout(m_tileGroup);
    m_tileLayout->setContentsMargins(0, 0, 0, 0);
    m_tileLayout->setSpacing(6);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->addWidget(item.kind == ClipKind::Image ? buildPictureContent(picture) : buildTextContent());
    rebuildTiles();
}

QWidget *ClipRow::buildTextContent()
{
    auto *content = new QWidget();
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new KindIcon(kindSymbol(m_item)));

    QFont titleFont = systemFont(13, QFont::DemiBold);
    if (looksLikeCommand(m_item))
        titleFont.setFamily(QStringLiteral("monospace"));
    // Only text content has a title label; in a picture row titleLabel() stays null.
    m_title = new ElidedLabel(rowTitle(m_item));
    m_title->setFont(titleFont);

    m_subtitle = new QLabel(rowSubtitle(m_item, platform().clock->now()));
    m_subtitle->setFont(systemFont(11));
    m_subtitle->setTextFormat(Qt::PlainText);
    setSecondaryStyle(m_subtitle);
    auto *subtitleLine = new QHBoxLayout();
    subtitleLine->setSpacing(8);
    subtitleLine->addWidget(m_subtitle);
    // The label is dereferenced below, which is allowed because showsPinBadge requires it to have
    // a value.
    if (showsPinBadge(m_item)) {
        m_badge = new PinBadge(*m_item.label, m_item.labelColor);
        subtitleLine->addWidget(m_badge);
    }
    subtitleLine->addStretch(1);

    auto *column = new QVBoxLayout();
    column->setSpacing(3);
    column->addWidget(m_title);
    column->addLayout(subtitleLine);
    row->addLayout(column, 1);
    row->addWidget(m_tileGroup);
    return content;
}

QWidget *ClipRow::buildPictureContent(const std::optional<QImage> &picture)
{
    auto *content = new QWidget();
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    // An optional holding a null image still gets a box, with the spinner turning; an empty
    // optional gets no box, and setPicture then has nothing to fill.
    if (picture) {
        m_picture = new Picture(*picture, content);
        stack->addWidget(m_picture);
    }
    m_subtitle = new QLabel(rowSubtitle(m_item, platform().clock->now()));
    m_subtitle->setFont(systemFont(12, QFont::Medium));
    m_subtitle->setTextFormat(Qt::PlainText);
    QPalette meta = m_subtitle->palette();
    QColor text = meta.color(QPalette::WindowText);
    text.setAlphaF(metaOpacity);
    meta.setColor(QPalette::WindowText, text);
    m_subtitle->setPalette(meta);
    auto *line = new QHBoxLayout();
    line->addWidget(m_subtitle);
    line->addStretch(1);
    line->addWidget(m_tileGroup);
    stack->addLayout(line);
    return content;
}

void ClipRow::setPicture(const QImage &image)
{
    if (m_picture)
        m_picture->setImage(image);
}

bool ClipRow::pictureComing() const
{
    return m_picture && m_picture->coming();
}

BusySpinner *ClipRow::comingSpinner() const
{
    return m_picture ? m_picture->spinner() : nullptr;
}

void ClipRow::refreshSubtitle()
{
    // Both builders set m_subtitle, so it needs no check here, unlike m_picture.
    m_subtitle->setText(rowSubtitle(m_item, platform().clock->now()));
}

void ClipRow::setState(bool selected, bool copied)
{
    // An unchanged state leaves the tiles alone, so repeated calls from the view do not destroy
    // and recreate them.
    if (selected == m_selected && copied == m_copied)
        return;
    m_selected = selected;
    m_copied = copied;
    rebuildTiles();
    update();
}

// Replaces the tiles with new ones for the current item, selection and copied mark. The old
// widgets are deleted at once, so pointers taken from tiles() hold only until the next change of
// state.
void ClipRow::rebuildTiles()
{
    qDeleteAll(m_tiles);
    m_tiles.clear();
    for (const RowTileLook &look : rowTiles(m_item, m_selected, m_copied)) {
        std::function<void()> action;
        // Without a handler the tile gets an empty function, since calling an empty m_onAction
        // would throw.
        if (m_onAction)
            action = [this, what = look.action] { m_onAction(what); };
        // Accent wins over primary when a look has both.
        const QColor tint = look.accent ? palette().color(QPalette::Highlight)
            : look.primary              ? palette().color(QPalette::WindowText)
                                        : secondaryColor(palette());
        auto *tile = new ActionTile(look.symbol, tint, look.help, action, m_tileGroup);
        QSizePolicy policy = tile->sizePolicy();
        // A hidden tile keeps its space, so the title or subtitle beside the group does not shift
        // as tiles appear and vanish with the selection.
        policy.setRetainSizeWhenHidden(true);
        tile->setSizePolicy(policy);
        tile->setVisible(look.visible);
        m_tileLayout->addWidget(tile);
        m_tiles.append(tile);
    }
    // When the tiles take no input, the group and the tiles in it are passed over, and a click
    // there reaches the row beneath and selects like any other.
    m_tileGroup->setAttribute(Qt::WA_TransparentForMouseEvents, !rowTilesTakeInput(m_item, m_selected));
}

void ClipRow::paintEvent(QPaintEvent *)
{
    const RowFrameStyle style = rowFrameStyle(m_selected, false);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(
        continuousRoundedRect(rect(), cornerRadius), QColor::fromRgbF(0, 0, 0, style.fillOpacity));
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(style.borderOpacity);
    // A pen is centred on its path, so the path moves in by half the border's width to keep the
    // whole stroke inside the widget. With a width of 1 the inset is 0.5 and the radius 13.5,
    // which keeps the curve parallel to the filled shape's.
    const double half = style.borderWidth / 2;
    painter.setPen(QPen(border, style.borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(
        continuousRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), cornerRadius - half));
}

void ClipRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The click counts on release and only inside the row, so dragging off before letting go
    // cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void ClipRow::mouseMoveEvent(QMouseEvent *event)
{
    // Sent on every move as well as on entering, so a receiver must expect repeats for the same
    // row.
    Q_EMIT hovered();
    QWidget::mouseMoveEvent(event);
}

void ClipRow::enterEvent(QEnterEvent *event)
{
    Q_EMIT hovered();
    QWidget::enterEvent(event);
}

void ClipRow::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT contextMenuRequested(event->globalPos());
}
