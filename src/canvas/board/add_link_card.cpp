/*
 * Shows a small card over the canvas where an address can be typed and added as a link. The
 * backdrop dims what lies behind and centres the card, which fills its field from the clipboard
 * when that holds something like a web address. Return and "Add" both lead to submit(), which
 * checks the text with linkToAdd() and passes a good address to the store. Submitting, cancelling
 * and pressing the backdrop all end in setAddingLink(false) on the viewport; the card doesn't
 * close itself.
 */
#include "canvas/board/add_link_card.h"

#include "canvas/board/canvas_viewport.h"
#include "canvas/model/canvas_item.h"
#include "canvas/model/canvas_store.h"
#include "platform/pasteboard.h"
#include "platform/platform.h"
#include "ui/bar_button.h"
#include "ui/glass_surface.h"
#include "ui/surface_shape.h"
#include "ui/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int cardWidth = 320;

// The plain address field's dark rounded rectangle.
class FieldBackground : public QWidget
{
public:
    // Adding the field to the layout makes it a child of this widget, which then owns it;
    // addressField() returns it without a parent.
    explicit FieldBackground(QLineEdit *field)
    {
        setFixedHeight(30);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 0, 10, 0);
        layout->addWidget(field);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 8), QColor::fromRgbF(0, 0, 0, 0.3f));
    }
};

// The frame is off and the base colour transparent, so the rounded rectangle painted by
// FieldBackground shows through behind the text.
QLineEdit *addressField()
{
    auto *field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("https://"));
    field->setFont(systemFont(13));
    field->setFrame(false);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    return field;
}

// "Cancel": secondary text, no bezel.
class TextButton : public QAbstractButton
{
public:
    TextButton(const QString &title, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setFont(systemFont(13));
        setCursor(Qt::ArrowCursor);
        // Without focus of its own, a click on the button doesn't take the keyboard away from the
        // address field.
        setFocusPolicy(Qt::NoFocus);
    }

    // As wide as the text plus 4 pixels. The height of 26 matches the one given to the "Add"
    // button beside it.
    QSize sizeHint() const override { return QSize(fontMetrics().horizontalAdvance(text()) + 4, 26); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor colour = secondaryColor(palette());
        // The button has no bezel to show a press, so the text fades to half its opacity while
        // held down.
        if (isDown())
            colour.setAlphaF(colour.alphaF() * 0.5);
        painter.setPen(colour);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

// Looks only at the beginning of the trimmed text, so ordinary copied text leaves the field empty.
// An absent clipboard string counts as empty. Whether the address is usable is decided later, in
// linkToAdd().
QString linkPrefill(const std::optional<QString> &pasteboard)
{
    const QString text = pasteboard.value_or(QString()).trimmed();
    return text.startsWith(QLatin1String("http")) ? text : QString();
}

std::optional<QUrl> linkToAdd(const QString &text)
{
    QString address = text.trimmed();
    if (!address.isEmpty() && !address.contains(QLatin1String("://")))
        address.prepend(QLatin1String("https://"));
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !isWebURL(url.toString()))
        return std::nullopt;
    return url;
}

AddLinkCard::AddLinkCard(CanvasStore *store, CanvasViewport *viewport, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_viewport(viewport)
{
    setFixedWidth(cardWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Add a link"), this);
    title->setFont(systemFont(13, QFont::DemiBold));
    column->addWidget(title);
    m_field = addressField();
    prefillFromPasteboard();
    connect(m_field, &QLineEdit::returnPressed, this, &AddLinkCard::submit);
    column->addWidget(new FieldBackground(m_field));

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch();
    auto *cancel = new TextButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QAbstractButton::clicked, this, &AddLinkCard::cancel);
    row->addWidget(cancel);
    QAbstractButton *add = pillButtonLabel(QStringLiteral("Add"), 26, 16, this);
    connect(add, &QAbstractButton::clicked, this, &AddLinkCard::submit);
    row->addWidget(add);
    column->addLayout(row);
}

// Focus is set once the card is shown, so typing can start without a click.
void AddLinkCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
}

void AddLinkCard::prefillFromPasteboard()
{
    Pasteboard *pasteboard = platform().pasteboard;
    if (!pasteboard)
        return;
    // The owner may be slow to answer; the card opens at once and takes the address when it
    // comes, unless the person has typed meanwhile.
    const QPointer<QLineEdit> field(m_field);
    pasteboard->readContents([field](const PasteboardContents &contents) {
        return std::function<void()>([field, prefill = linkPrefill(contents.string())] {
            // isModified() also covers someone who typed and then erased everything: the field is
            // empty, but the late address still stays out.
            if (field && !field->isModified() && field->text().isEmpty())
                field->setText(prefill);
        });
    });
}

// An address that can't be used adds nothing, and the card closes all the same. The visible part
// of the canvas is read at this moment and goes to the store with the link.
void AddLinkCard::submit()
{
    const std::optional<QUrl> url = linkToAdd(m_field->text());
    if (url && m_store && m_viewport)
        m_store->addLink(*url, true, m_viewport->visibleRect());
    cancel();
}

void AddLinkCard::cancel()
{
    if (m_viewport)
        m_viewport->setAddingLink(false);
}

LinkCardBackdrop::LinkCardBackdrop(CanvasStore *store, CanvasViewport *viewport, QWidget *parent)
    : QWidget(parent)
    , m_viewport(viewport)
    , m_card(new AddLinkCard(store, viewport))
    , m_surface(new GlassSurface(m_card, SurfaceShape::roundedRectangle(16), this))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void LinkCardBackdrop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.35f));
}

void LinkCardBackdrop::mousePressEvent(QMouseEvent *event)
{
    // Accepting the event keeps the press from travelling on to the parent widget.
    event->accept();
    if (m_viewport)
        m_viewport->setAddingLink(false);
}

// Runs at each change of size, so the card stays in the middle. A surface 320 wide in a backdrop
// 800 wide starts at x = 240.
void LinkCardBackdrop::resizeEvent(QResizeEvent *)
{
    const QSize size = m_surface->sizeHint();
    m_surface->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}
