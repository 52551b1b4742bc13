/*
 * Builds the set-up card from a symbol, two lines of text and two buttons, and reports the user's
 * choice through two callbacks. The Turn On button and the Return key end in the same callback,
 * Later in the other; the view itself neither closes nor stores anything. Call setFolderMissing()
 * after construction to reword the card, which leaves the callbacks as they are.
 */
#include "ui/setup_card_view.h"

#include "ui/appearance.h"
#include "ui/glass_surface.h"
#include "ui/text_styles.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int padding = 24;
}

// The accent-filled capsule of the default action.
class SetupCardView::CapsuleButton : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Highlight));
        // Half the height makes the ends semicircles: 16 for the 32 pixel high button. height() is
        // the button's own, not the card's constant.
        const double radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        painter.setPen(adaptiveSurfaceColor().resolved(palette()));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

SetupCardView::SetupCardView(
    const QString &folderName, std::function<void()> onTurnOn, std::function<void()> onLater, QWidget *parent)
    : QWidget(parent)
    , m_onTurnOn(std::move(onTurnOn))
    , m_onLater(std::move(onLater))
{
    // Has no parent yet; it is handed to glassSurface() once its layout is complete.
    auto *content = new QWidget();

    auto *symbol = symbolLabel(QStringLiteral("camera.viewfinder"), 30, content);
    QPalette accent = symbol->palette();
    // A label draws its text in the WindowText role, so the accent colour has to be copied there.
    accent.setColor(QPalette::WindowText, accent.color(QPalette::Highlight));
    symbol->setPalette(accent);

    auto *title = new QLabel(QStringLiteral("Copy screenshots automatically?"), content);
    title->setFont(systemFont(15, QFont::DemiBold));
    // The folder name is the user's: escaped, so only our own emphasis applies.
    auto *folderLine
        = new QLabel(QStringLiteral("Yours save to <b>%1</b>.").arg(folderName.toHtmlEscaped()), content);
    folderLine->setObjectName(QStringLiteral("folderLine"));
    folderLine->setTextFormat(Qt::RichText);
    folderLine->setFont(systemFont(13));
    setSecondaryStyle(folderLine);
    for (QLabel *label : {title, folderLine})
        label->setAlignment(Qt::AlignCenter);

    auto *later = new QPushButton(QStringLiteral("Later"), content);
    later->setFlat(true);
    later->setFixedSize(90, 32);
    setSecondaryStyle(later);
    auto *turnOn = new CapsuleButton(content);
    turnOn->setText(QStringLiteral("Turn On"));
    turnOn->setFont(systemFont(13, QFont::DemiBold));
    turnOn->setFixedSize(120, 32);
    m_later = later;
    m_turnOn = turnOn;
    m_folderLine = folderLine;
    // The card keeps the keyboard, so Return reaches it whatever was clicked.
    for (QAbstractButton *button : {m_later, m_turnOn}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
    }
    // Both callbacks must be set, since calling an empty std::function throws.
    connect(m_later, &QAbstractButton::clicked, this, [this] { m_onLater(); });
    connect(m_turnOn, &QAbstractButton::clicked, this, [this] { m_onTurnOn(); });

    auto *texts = new QVBoxLayout();
    texts->setSpacing(5);
    texts->addWidget(title);
    texts->addWidget(folderLine);
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    // The stretches at both ends keep the 220 pixel wide pair (90 + 10 + 120) centred.
    buttons->addStretch();
    buttons->addWidget(m_later);
    buttons->addWidget(m_turnOn);
    buttons->addStretch();
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(14);
    // With the stretch at the end, this centres the group vertically in the card's fixed height.
    stack->addStretch();
    stack->addWidget(symbol);
    stack->addLayout(texts);
    stack->addLayout(buttons);
    stack->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(glassSurface(content, SurfaceShape::roundedRectangle(cornerRadius)));
    // These are the class's constants, 320 and 210, which hide QWidget's functions of the same
    // names.
    setFixedSize(width, height);
    setFocusPolicy(Qt::StrongFocus);
}

void SetupCardView::setFolderMissing(const QString &folderName)
{
    // Replaces the whole line, so the name has to be escaped again here.
    m_folderLine->setText(
        QStringLiteral("Yours save to <b>%1</b>, which isn't there yet.").arg(folderName.toHtmlEscaped()));
    // The longer sentence may need a second line, as the card cannot grow wider.
    m_folderLine->setWordWrap(true);
    // Only the label changes: a click still runs m_onTurnOn.
    m_turnOn->setText(QStringLiteral("Create Folder"));
}

void SetupCardView::keyPressEvent(QKeyEvent *event)
{
    // Key_Enter is the one on the keypad. Returning without the base handler leaves the event
    // accepted, so the parent does not get it; other keys go on to QWidget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_onTurnOn();
        return;
    }
    QWidget::keyPressEvent(event);
}
