/*
 * Paints a fixed picture of a clipboard list, with sample texts and no input handling. The
 * constructor fixes the widget's size from the same constants and section font that the paint
 * event lays out with. Painting runs from top to bottom along one y position, which the search
 * field, section labels and rows each move on by their height plus a gap. A change to the painted
 * items therefore needs the same change in the height sum.
 */
#include "settings/mini_history.h"

#include "settings/onboarding_colors.h"
#include "ui/surface_shape.h"
#include "platform/symbol_images.h"
#include "ui/text_styles.h"

#include <QFontDatabase>
#include <QPainter>

namespace {

constexpr double panelWidth = 320;
constexpr double inset = 10;
constexpr double spacing = 6;
constexpr double searchHeight = 28;
constexpr double rowHeight = 34;

struct Row
{
    // A symbol name for SymbolImages::draw(), not text to show.
    QString symbol;
    QString text;
    bool highlighted = false;
    bool pinned = false;
};

QFont sectionFont()
{
    QFont font = systemFont(9, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

double sectionHeight()
{
    // The 2 is the gap above the label; the section painter starts its text that much lower and
    // takes it off the height again.
    return 2 + QFontMetricsF(sectionFont()).height();
}

double contentHeight()
{
    // Six items stand in the column: the search field, two section labels and three rows, with
    // five gaps between them. Without the labels that makes 28 + 102 + 30 = 160.
    return searchHeight + 2 * sectionHeight() + 3 * rowHeight + 5 * spacing;
}

} // namespace

MiniHistory::MiniHistory(QWidget *parent)
    : QWidget(parent)
{
    // Rounded up because font heights can be fractional; cutting the fraction off would eat into
    // the bottom margin.
    setFixedSize(static_cast<int>(panelWidth), qCeil(contentHeight() + 2 * inset));
}

void MiniHistory::paintEvent(QPaintEvent *)
{
    using namespace OnboardingColors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QPalette &colors = palette();
    const QRectF frame = rect();
    paintCard(painter, frame, 20, primary(colors, 0.05), primary(colors, 0.12));

    double y = inset;
    const double left = inset;
    const double innerWidth = panelWidth - 2 * inset;

    // Search row.
    const QRectF search(left, y, innerWidth, searchHeight);
    painter.fillPath(SurfaceShape::capsule().path(search), primary(colors, 0.06));
    SymbolImages::draw(painter, QRectF(left + 12, y, 12, searchHeight), QStringLiteral("magnifyingglass"), 11,
        secondary(colors));
    painter.setPen(secondary(colors));
    painter.setFont(systemFont(12));
    painter.drawText(QRectF(left + 12 + 12 + 8, y, innerWidth, searchHeight),
        Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Search your clipboard"));
    y += searchHeight + spacing;

    // Captures by reference, as does the row painter below, since both advance the shared y. The
    // order of the calls is thus the order on screen.
    const auto section = [&](const QString &label) {
        painter.setPen(secondary(colors));
        painter.setFont(sectionFont());
        painter.drawText(QRectF(left + 4, y + 2, innerWidth - 8, sectionHeight() - 2),
            Qt::AlignLeft | Qt::AlignVCenter, label);
        y += sectionHeight() + spacing;
    };
    const auto row = [&](const Row &r, const QFont &font) {
        const QRectF box(left, y, innerWidth, rowHeight);
        painter.fillPath(
            continuousRoundedRect(box, 10), r.highlighted ? accent(colors, 0.24) : primary(colors, 0.06));
        SymbolImages::draw(painter, QRectF(left + 10, y, 14, rowHeight), r.symbol, 11, secondary(colors));
        const double textLeft = left + 10 + 14 + 8;
        // The text of an unpinned row runs from 42 to 300. A pin takes 288 to 300 and a gap of 8,
        // so a pinned row's text ends at 280.
        double textRight = box.right() - 10;
        if (r.pinned) {
            SymbolImages::draw(painter, QRectF(textRight - 12, y, 12, rowHeight), QStringLiteral("pin.fill"),
                10, accent(colors));
            textRight -= 12 + 8;
        }
        painter.setPen(primary(colors));
        painter.setFont(font);
        const QRectF textBox(textLeft, y, textRight - textLeft, rowHeight);
        // Measured with the font that draws it, so the ellipsis falls where the text really runs
        // out of room.
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetricsF(font).elidedText(r.text, Qt::ElideRight, textBox.width()));
        y += rowHeight + spacing;
    };

    section(QStringLiteral("RECENT"));
    row({QStringLiteral("link"), QStringLiteral("maps.example.com/place/harbour-cafe"), true, false},
        systemFont(12));
    row({QStringLiteral("text.alignleft"), QStringLiteral("Meeting moved to Thursday 4pm."), false, false},
        systemFont(12));
    section(QStringLiteral("PINNED"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    row({QStringLiteral("terminal"), QStringLiteral("git pull --rebase"), false, true}, mono);
}
