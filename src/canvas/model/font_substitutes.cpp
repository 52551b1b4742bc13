/*
 * Turns font names from a canvas document into installed families and measures text with them, so
 * that box heights agree with what is drawn. A name goes through the substitution table,
 * canvasFont builds the font at a point size, and measuredHeight lays the text out against a
 * shared 72-dpi image. That image ties the steps together: at its resolution a point equals a
 * canvas unit, so sizes and widths need no conversion.
 */
#include "canvas/model/font_substitutes.h"

#include "canvas/model/text_box_text.h"
#include "platform/system_font.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QTextLayout>

namespace FontSubstitutes {

// The table is built on the first call and kept, so the interface family is also read just once.
QString family(const QString &name)
{
    // Closest Debian packages: designs first, then the families templates and the font menu name.
    static const QHash<QString, QString> table {
        {QStringLiteral("system"), interfaceFamily()},
        {QStringLiteral("serif"), QStringLiteral("Noto Serif")},
        {QStringLiteral("rounded"), QStringLiteral("Comfortaa")},
        {QStringLiteral("mono"), QStringLiteral("DejaVu Sans Mono")},
        {QStringLiteral("Didot"), QStringLiteral("GFS Didot")},
        {QStringLiteral("Avenir Next"), QStringLiteral("Lato")},
        {QStringLiteral("Futura"), QStringLiteral("League Spartan")},
        {QStringLiteral("Georgia"), QStringLiteral("C059")},
        {QStringLiteral("Rockwell"), QStringLiteral("Roboto Slab")},
        {QStringLiteral("Gill Sans"), QStringLiteral("Gillius ADF")},
        {QStringLiteral("Marker Felt"), QStringLiteral("Comic Neue")},
        {QStringLiteral("Baskerville"), QStringLiteral("Baskervald ADF Std")},
        {QStringLiteral("Helvetica Neue"), QStringLiteral("Nimbus Sans")},
        {QStringLiteral("Palatino"), QStringLiteral("P052")},
        {QStringLiteral("Snell Roundhand"), QStringLiteral("Z003")},
    };
    return table.value(name, name);
}

double measuredHeight(const QString &text, const QFont &font, double width)
{
    if (text.isEmpty())
        return 0;
    QString laidOut = text;
    // QTextLayout does not break lines at a newline character; the Unicode line separator makes it
    // do so, which keeps typed line breaks in the height.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font, const_cast<QImage *>(&canvasMetricsDevice()));
    return TextBoxText::layOut(layout, width);
}

} // namespace FontSubstitutes

QFont canvasFont(const QString &family, double size, QFont::Weight weight)
{
    QFont font(family);
    font.setPointSizeF(size);
    font.setWeight(weight);
    // Outlines are what a zoomed board wants anyway; the flag is part of the cache's key.
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

QFont canvasSystemFont(double size, QFont::Weight weight)
{
    return canvasFont(FontSubstitutes::family(QStringLiteral("system")), size, weight);
}

const QImage &canvasMetricsDevice()
{
    // One pixel is enough because only the resolution is used, and the static is built once and
    // shared by every caller.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 72 dots per inch divided by 0.0254 metres per inch is about 2834.6, rounded to the whole
        // number QImage takes.
        constexpr int dotsPerMeterAt72 = 2835;
        image.setDotsPerMeterX(dotsPerMeterAt72);
        image.setDotsPerMeterY(dotsPerMeterAt72);
        return image;
    }();
    return device;
}
