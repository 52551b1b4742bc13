/*
 * Supplies the fonts, dimmed colours and icon labels that widgets share. systemFont() starts from
 * a default QFont, which takes the application's font, so useInterfaceFont() has to run first for
 * the interface family to show up in it.
 */
#include "ui/text_styles.h"

#include "platform/symbol_images.h"

#include <QApplication>
#include <QLabel>

namespace {
constexpr double secondaryOpacity = 0.55;
}

void useInterfaceFont()
{
    QFont font = QApplication::font();
    font.setFamilies({interfaceFamily()});
    QApplication::setFont(font);
}

QFont systemFont(double pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    return font;
}

QColor secondaryColor(const QPalette &palette, QPalette::ColorRole role)
{
    QColor color = palette.color(role);
    // Replaces the alpha instead of scaling it, so dimming an already dimmed colour again leaves
    // it at 0.55.
    color.setAlphaF(secondaryOpacity);
    return color;
}

void setSecondaryStyle(QWidget *widget)
{
    QPalette palette = widget->palette();
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, secondaryColor(palette, role));
    widget->setPalette(palette);
}

QLabel *symbolLabel(const QString &symbolName, double pixelSize, QWidget *parent)
{
    auto *label = new QLabel(SymbolImages::ligature(symbolName), parent);
    label->setObjectName(symbolName);
    label->setFont(SymbolImages::font(pixelSize));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
