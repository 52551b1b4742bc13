/*
 * Provides the fonts, dimmed palettes and icon labels that the panel's widgets share.
 */
#include "history-panel/text_styles.h"

#include "history-panel/symbol_images.h"

#include <QLabel>

namespace {
constexpr double secondaryOpacity = 0.55;
}

QFont systemFont(double pixelSize, QFont::Weight weight)
{
    QFont font;
    // QFont takes whole pixels, so 12.5 becomes 13.
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    return font;
}

void setSecondaryStyle(QWidget *widget)
{
    QPalette palette = widget->palette();
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        QColor color = palette.color(role);
        // Replaces the alpha instead of scaling it, so styling a widget twice still gives 0.55.
        color.setAlphaF(secondaryOpacity);
        palette.setColor(role, color);
    }
    widget->setPalette(palette);
}

QLabel *symbolLabel(const QString &symbolName, double pixelSize, QWidget *parent)
{
    // The symbol is text that the icon font draws as a picture. Without a parent, the caller owns
    // the label.
    auto *label = new QLabel(SymbolImages::ligature(symbolName), parent);
    label->setObjectName(symbolName);
    label->setFont(SymbolImages::font(pixelSize));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
