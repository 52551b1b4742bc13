/*
 * Stacks a key tile, a title and a caption in one centred column, all owned by this widget through
 * its layout.
 */
#include "settings/labeled_tile.h"

#include "settings/key_tile.h"
#include "settings/onboarding_colors.h"
#include "ui/text_styles.h"

#include <QLabel>
#include <QVBoxLayout>

LabeledTile::LabeledTile(
    const QString &symbol, const QString &title, const QString &caption, bool accent, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Created without a parent; adding it to the layout gives it one.
    layout->addWidget(new KeyTile(accent, symbolLabel(symbol, 40)), 0, Qt::AlignHCenter);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setFont(systemFont(13, QFont::DemiBold));
    auto *captionLabel = new QLabel(caption, this);
    captionLabel->setFont(systemFont(11));
    setSecondaryStyle(captionLabel);
    for (QLabel *label : {titleLabel, captionLabel}) {
        // Without this, QLabel guesses the format, and text that looks like HTML would lose its
        // tags.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label, 0, Qt::AlignHCenter);
    }
}
