/*
 * Builds a fixed-size card once, in the constructor: symbol, title and detail are stacked in a
 * content widget, which a glass surface carries and the outer layout stretches over the whole
 * card. The card offers no way to change its texts, so a new message needs a new card.
 */
#include "ui/hud_view.h"

#include "ui/glass_surface.h"
#include "ui/text_styles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int padding = 18;
}

HUDView::HUDView(const QString &symbol, const QString &title, const QString &detail, QWidget *parent)
    : QWidget(parent)
{
    auto *content = new QWidget();
    auto *titleLabel = new QLabel(title, content);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setFont(systemFont(15, QFont::DemiBold));
    auto *detailLabel = new QLabel(detail, content);
    detailLabel->setObjectName(QStringLiteral("detail"));
    detailLabel->setFont(systemFont(12));
    detailLabel->setWordWrap(true);
    setSecondaryStyle(detailLabel);
    for (QLabel *label : {titleLabel, detailLabel}) {
        // QLabel guesses the format by default, so a text containing tags would otherwise be
        // rendered as markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
    }

    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(10);
    stack->addStretch();
    stack->addWidget(symbolLabel(symbol, 46, content));
    stack->addWidget(titleLabel);
    stack->addWidget(detailLabel);
    stack->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(glassSurface(content, SurfaceShape::roundedRectangle(cornerRadius)));
    // makeOverlayPanel copies the card's size right after construction, before any layout has run.
    setFixedSize(width, height);
}
