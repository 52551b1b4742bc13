/*
 * Builds the card for editing a pinned text and reports the outcome through two callbacks. The
 * constructor copies the item's text, name and colour into the widgets and m_color, and edits stay
 * there until save hands them over. Changes of name, text or colour end in refresh, which derives
 * the counter, clear button, preview, swatch marks and the state of Save from the current values.
 * refresh touches widgets made by all three build methods, so it may run only once they have
 * returned.
 */
#include "history-panel/pin_editor.h"

#include "history-panel/pin_badge.h"
#include "history/pin_palette.h"
#include "platform/symbol_images.h"
#include "ui/appearance.h"
#include "ui/shape_background.h"
#include "ui/surface_shape.h"
#include "ui/text_styles.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr double cardRadius = 18;
constexpr int cardInset = 18;
constexpr int partSpacing = 12;
constexpr double cardGrey = 0.13;
constexpr double outlineOpacity = 0.1;
constexpr double fieldRadius = 10;
constexpr double fieldFillOpacity = 0.3;
constexpr double lightCardGrey = 0.97;
constexpr double lightFieldFillOpacity = 0.06;
constexpr int swatchSide = 18;
constexpr double greySwatchOpacity = 0.18;

// The name field and the text editor sit on a rounded rectangle of black, deeper on the dark card.
QWidget *fieldBackground(bool dark)
{
    // Made without a parent; adding it to the card's layout gives it an owner.
    return new ShapeBackground(SurfaceShape::roundedRectangle(fieldRadius),
        QColor::fromRgbF(0, 0, 0, dark ? fieldFillOpacity : lightFieldFillOpacity));
}

QPushButton *capsuleButton(const QString &title, QFont::Weight weight, const QString &style)
{
    auto *button = new QPushButton(title);
    button->setFont(systemFont(13, weight));
    button->setFlat(true);
    // Clicking a button leaves the keyboard focus, and so the caret, in the field being edited.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    button->setStyleSheet(style);
    return button;
}

} // namespace

// One round colour choice. It is checkable, but the editor's m_color decides the mark: a click
// calls setColor, whose refresh sets the checks of all swatches again, so clicking the chosen one
// a second time leaves it marked.
class PinEditor::Swatch : public QAbstractButton
{
public:
    Swatch(std::optional<QString> name, PinEditor *editor)
        : QAbstractButton(editor)
        , m_name(std::move(name))
        , m_editor(editor)
    {
        setFixedSize(swatchSide, swatchSide);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(pinColorTitle(m_name));
        setAccessibleName(pinColorTitle(m_name));
        setCheckable(true);
        connect(this, &QAbstractButton::clicked, editor, [this] { m_editor->setColor(m_name); });
    }

    const std::optional<QString> &name() const { return m_name; }

protected:
    // Only the circle takes clicks.
    bool hitButton(const QPoint &pos) const override
    {
        const QPointF centre = QRectF(rect()).center();
        // The widget is an 18 by 18 square with its centre at (9, 9): the point (2, 2) lies about
        // 9.9 away and misses the radius of 9.
        return QLineF(centre, pos).length() <= swatchSide / 2.0;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // White remains only for a name that pinColor does not know; having no name gives the
        // faint text colour instead.
        QColor fill = Qt::white;
        if (const std::optional<QColor> color = pinColor(m_name)) {
            fill = *color;
        } else if (!m_name) {
            fill = palette().color(QPalette::WindowText);
            fill.setAlphaF(greySwatchOpacity);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()));
        if (isChecked())
            SymbolImages::draw(painter, rect(), QStringLiteral("checkmark"), 9, Qt::white);
    }

private:
    std::optional<QString> m_name;
    // Kept apart from parent(), which changes when the row's layout takes the swatch over.
    PinEditor *m_editor;
};

PinEditor::PinEditor(const ClipItem &item, SaveAction onSave, std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent)
    , m_onSave(std::move(onSave))
    , m_onCancel(std::move(onCancel))
    , m_color(item.labelColor)
    , m_dark(isDarkAppearance(parent ? parent->palette() : palette()))
{
    // The card takes the panel's look, light or dark, so it reads as part of it.
    QPalette look = parent ? parent->palette() : palette();
    const QColor ink = m_dark ? Qt::white : Qt::black;
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        look.setColor(role, ink);
    QColor placeholder = ink;
    placeholder.setAlphaF(0.4f);
    look.setColor(QPalette::PlaceholderText, placeholder);
    // A transparent base, together with the viewport's own fill being switched off below, lets the
    // rounded field background show through.
    look.setColor(QPalette::Base, Qt::transparent);
    setPalette(look);
    setAttribute(Qt::WA_StyledBackground, false);

    auto *title = new QLabel(QStringLiteral("Edit Pin"));
    title->setFont(systemFont(15, QFont::DemiBold));

    auto *textBox = fieldBackground(m_dark);
    m_textEditor = new QPlainTextEdit(item.text.value_or(QString()), textBox);
    m_textEditor->setFont(systemFont(13));
    m_textEditor->setFrameShape(QFrame::NoFrame);
    m_textEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEditor->viewport()->setAutoFillBackground(false);
    auto *textLayout = new QVBoxLayout(textBox);
    textLayout->setContentsMargins(8, 8, 8, 8);
    textLayout->addWidget(m_textEditor);
    textBox->setMinimumHeight(140);
    textBox->setMaximumHeight(220);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(cardInset, cardInset, cardInset, cardInset);
    layout->setSpacing(partSpacing);
    layout->addWidget(title);
    layout->addWidget(buildNameField());
    layout->addWidget(buildColorRow());
    layout->addWidget(textBox);
    layout->addWidget(buildButtonRow());

    // Set before the connections, so filling in the name triggers no refresh; the single call at
    // the end does that work. A stored name over the limit is already cut here.
    m_nameField->setText(cutPinName(item.label.value_or(QString())));
    connect(m_nameField, &QLineEdit::textChanged, this, &PinEditor::labelChanged);
    connect(m_textEditor, &QPlainTextEdit::textChanged, this, &PinEditor::refresh);

    auto *saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, this, &PinEditor::save);
    // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut.
    auto *saveEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    saveEnter->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveEnter, &QShortcut::activated, this, &PinEditor::save);
    auto *cancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancelKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(cancelKey, &QShortcut::activated, this, &PinEditor::cancel);
    refresh();
}

QWidget *PinEditor::buildNameField()
{
    auto *box = fieldBackground(m_dark);
    m_nameField = new QLineEdit();
    m_nameField->setFrame(false);
    m_nameField->setFont(systemFont(13));
    m_nameField->setPlaceholderText(QStringLiteral("Name, like Address or Work email (optional)"));
    m_counter = new QLabel();
    QFont counterFont = systemFont(11);
    counterFont.setStyleHint(QFont::Monospace);
    counterFont.setFamily(QStringLiteral("monospace"));
    m_counter->setFont(counterFont);
    setSecondaryStyle(m_counter);
    m_clearButton = new QToolButton();
    m_clearButton->setAutoRaise(true);
    m_clearButton->setFocusPolicy(Qt::NoFocus);
    m_clearButton->setFont(SymbolImages::font(13));
    m_clearButton->setText(SymbolImages::ligature(QStringLiteral("xmark.circle.fill")));
    m_clearButton->setToolTip(QStringLiteral("Remove the name"));
    m_clearButton->setAccessibleName(QStringLiteral("Remove the name"));
    setSecondaryStyle(m_clearButton);
    // Clearing emits textChanged, so labelChanged and refresh follow and hide this button.
    connect(m_clearButton, &QToolButton::clicked, m_nameField, &QLineEdit::clear);

    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(8);
    row->addWidget(m_nameField, 1);
    row->addWidget(m_counter);
    row->addWidget(m_clearButton);
    return box;
}

QWidget *PinEditor::buildColorRow()
{
    auto *rowWidget = new QWidget();
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The swatch without a name stands for no colour. Everything in this list has to be a Swatch,
    // since refresh casts each entry to that type.
    m_swatches.append(new Swatch(std::nullopt, this));
    for (const PinPaletteEntry &entry : pinPalette())
        m_swatches.append(new Swatch(entry.name, this));
    for (QAbstractButton *swatch : m_swatches)
        row->addWidget(swatch);
    row->addStretch(1);
    m_preview = new PinBadge(QString(), std::nullopt);
    row->addWidget(m_preview);
    return rowWidget;
}

QWidget *PinEditor::buildButtonRow()
{
    auto *rowWidget = new QWidget();
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // On the light card the same buttons in the opposite ink.
    const QString ink = m_dark ? QStringLiteral("255,255,255") : QStringLiteral("0,0,0");
    const QString paper = m_dark ? QStringLiteral("0,0,0") : QStringLiteral("255,255,255");
    // The ink is a bare triple so that an alpha can follow it: on the dark card rgba(%1,26)
    // becomes rgba(255,255,255,26), about a tenth opaque.
    m_cancel = capsuleButton(QStringLiteral("Cancel"), QFont::Medium,
        QStringLiteral("QPushButton { color: rgb(%1); background: rgba(%1,26); border: none;"
                       " border-radius: 14px; padding: 7px 16px; }")
            .arg(ink));
    // Here the ink (%1) fills the button and the paper (%2) colours the title. The disabled style
    // shows when refresh finds that the text cannot be saved.
    m_save = capsuleButton(QStringLiteral("Save"), QFont::DemiBold,
        QStringLiteral("QPushButton { color: rgb(%2); background: rgb(%1); border: none; border-radius: 14px;"
                       " padding: 7px 18px; } QPushButton:disabled { color: rgba(%2,90);"
                       " background: rgba(%1,110); }")
            .arg(ink, paper));
    connect(m_cancel, &QPushButton::clicked, this, &PinEditor::cancel);
    connect(m_save, &QPushButton::clicked, this, &PinEditor::save);
    row->addWidget(m_cancel);
    row->addWidget(m_save);
    return rowWidget;
}

QString PinEditor::text() const
{
    return m_textEditor->toPlainText();
}

QString PinEditor::label() const
{
    return m_nameField->text();
}

void PinEditor::setColor(const std::optional<QString> &color)
{
    m_color = color;
    refresh();
}

void PinEditor::labelChanged()
{
    const QString cut = cutPinName(m_nameField->text());
    // A name over the limit is put back cut, and the nested call does the refresh, so the outer
    // one returns. setText also moves the cursor to the end, so writing back a name that fits
    // would disturb typing in its middle.
    if (cut != m_nameField->text()) {
        // Re-entering through textChanged finds the text already cut.
        m_nameField->setText(cut);
        return;
    }
    refresh();
}

void PinEditor::refresh()
{
    const QString name = label();
    m_counter->setText(QStringLiteral("%1/%2").arg(pinNameLength(name)).arg(pinNameLimit));
    m_clearButton->setVisible(!name.isEmpty());
    const QString previewName = pinPreviewName(name);
    m_preview->setBadge(previewName, m_color);
    m_preview->setVisible(!previewName.isEmpty());
    // Two empty optionals compare equal, so having no colour marks the first swatch, while a name
    // outside the palette marks none.
    for (QAbstractButton *button : std::as_const(m_swatches))
        button->setChecked(static_cast<Swatch *>(button)->name() == m_color);
    m_save->setEnabled(canSavePin(text()));
}

void PinEditor::save()
{
    // The shortcuts get here without passing the button, so its disabled state alone would not
    // hold back a text that cannot be saved.
    if (!canSavePin(text()))
        return;
    // What becomes of the card is up to the callback; nothing here hides or closes it.
    if (m_onSave)
        m_onSave(text(), label(), m_color);
}

void PinEditor::cancel()
{
    if (m_onCancel)
        m_onCancel();
}

void PinEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath card = continuousRoundedRect(rect(), cardRadius);
    const double grey = m_dark ? cardGrey : lightCardGrey;
    painter.fillPath(card, QColor::fromRgbF(grey, grey, grey));
    // The outline is white on the dark card and black on the light one, both a tenth opaque.
    const double outline = m_dark ? 1 : 0;
    painter.setPen(QPen(QColor::fromRgbF(outline, outline, outline, outlineOpacity), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel further in, the line of width 1 lies inside the widget instead of being cut at
    // its edge; the radius drops from 18 to 17.5 to stay parallel to the fill.
    painter.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardRadius - 0.5));
}

void PinEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs at each show, so the caret starts in the text and not in the name.
    m_textEditor->setFocus();
}
