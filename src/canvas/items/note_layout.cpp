/*
 * Computes a note's rectangles, fonts and label texts for one zoom and state. `of` works inwards
 * from the card: header and body first, then the buttons from the header's right end leftwards,
 * then the title in the room that remains. Parts that are not shown keep their empty default
 * rectangles, and partAt relies on that to skip them. bodyLayout and partAt only read the result,
 * so `of` has to fill it first.
 */
#include "canvas/items/note_layout.h"

#include "canvas/items/item_contents.h"
#include "canvas/model/canvas_item.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>

namespace {

// The icon font's glyphs fill less of their square than the system's symbols at a point size.
constexpr double symbolScale = 1.25;

} // namespace

NoteLayout NoteLayout::of(const CanvasItem &item, const QRectF &shown, double zoom, const State &state)
{
    const double z = zoom;
    NoteLayout layout;
    layout.colors = stickyColors(item.color, item.fill == QLatin1String("solid"), state.light);
    layout.card = shown;
    layout.radius = 14 * z;
    // Both thresholds compare the stored width, not the shown one, so zooming alone does not
    // switch a note between its variants.
    layout.narrow = item.width < 130;
    layout.compactToggle = item.width < 230;
    layout.buttonsShown = state.hovering || state.editing || state.drawing;

    const double side = (layout.narrow ? 10 : 16) * z;
    const double spacing = (layout.narrow ? 4 : 8) * z;
    const double spacer = 4 * z;
    layout.header = QRectF(shown.left() + side, shown.top() + 12 * z, shown.width() - 2 * side, 24 * z);
    // At zoom 1 the header spans 12 to 36 below the card's top and the body starts at 44, ending
    // 14 above the bottom: a card 200 high has a body of 142. Under 58 high the body's height
    // stays at zero instead of going negative.
    layout.body = QRectF(shown.left() + side, layout.header.bottom() + 8 * z, shown.width() - 2 * side,
        std::max(0.0, shown.bottom() - 14 * z - (layout.header.bottom() + 8 * z)));

    // The buttons stand at the header's trailing end; the title takes what is left before the spacer.
    double buttonsLeft = layout.header.right();
    if (layout.buttonsShown) {
        const QPaintDevice *device = &canvasMetricsDevice();
        const bool drawing = state.drawing;
        layout.toggleSymbol = drawing ? QStringLiteral("textformat") : QStringLiteral("pencil");
        QSizeF content;
        double padding = 0;
        if (layout.compactToggle) {
            layout.toggleSymbolSize = 11 * z * symbolScale;
            content = QSizeF(layout.toggleSymbolSize, layout.toggleSymbolSize);
            padding = 7 * z;
        } else {
            layout.toggleWord = drawing ? QStringLiteral("Type") : QStringLiteral("Draw");
            layout.toggleWordFont = canvasSystemFont(12 * z, QFont::DemiBold);
            layout.toggleSymbolSize = 10 * z * symbolScale;
            const QFontMetricsF metrics(layout.toggleWordFont, device);
            const double word = metrics.horizontalAdvance(layout.toggleWord);
            content = QSizeF(
                word + 4 * z + layout.toggleSymbolSize, std::max(metrics.height(), layout.toggleSymbolSize));
            padding = 9 * z;
        }
        // The compact capsule at zoom 1 holds a 13.75 symbol and measures 27.75 by 19.75.
        const QSizeF capsule(content.width() + 2 * padding, content.height() + 6 * z);
        double right = layout.header.right();
        // A narrow note has no delete button or rule, so its toggle moves to the header's end.
        // Otherwise, at zoom 1, the delete button takes the last 18 points, the rule starts 27
        // from the end and the toggle stops 35 from it.
        if (!layout.narrow) {
            layout.deleteSymbolSize = 12 * z * symbolScale;
            layout.deleteButton = QRectF(right - 18 * z, layout.header.center().y() - 9 * z, 18 * z, 18 * z);
            // The rule keeps its one point at every zoom.
            layout.rule = QRectF(
                layout.deleteButton.left() - spacing - 1, layout.header.center().y() - 8 * z, 1, 16 * z);
            right = layout.rule.left() - spacing;
        }
        layout.toggle = QRectF(right - capsule.width(), layout.header.center().y() - capsule.height() / 2,
            capsule.width(), capsule.height());
        // Takes off the same padding that was added around the content, so the symbol and the word
        // fit exactly, with the symbol at the right.
        const QRectF inside = layout.toggle.adjusted(padding, 3 * z, -padding, -3 * z);
        layout.toggleSymbolRect = QRectF(inside.right() - layout.toggleSymbolSize,
            inside.center().y() - layout.toggleSymbolSize / 2, layout.toggleSymbolSize,
            layout.toggleSymbolSize);
        if (!layout.toggleWord.isEmpty())
            layout.toggleWordRect = QRectF(inside.left(), inside.top(),
                std::max(0.0, layout.toggleSymbolRect.left() - 4 * z - inside.left()), inside.height());
        buttonsLeft = layout.toggle.left() - spacing;
    }

    layout.titleFont = canvasSystemFont((layout.narrow ? 12 : 15) * z, QFont::Bold);
    const QString title = item.title.value_or(QString());
    layout.titleText = title.isEmpty() ? QStringLiteral("Note") : title;
    // The gap is kept even with the buttons hidden. A narrow card shown 100 wide at zoom 1 has a
    // header of 80; the toggle and its spacing leave 48.25, and the gap brings the title's room to
    // 40.25.
    const double room = std::max(0.0, buttonsLeft - spacer - spacing - layout.header.left());
    const QFontMetricsF metrics(layout.titleFont, &canvasMetricsDevice());
    const double lineHeight = metrics.height();
    const double titleTop = layout.header.center().y() - lineHeight / 2;
    // The label hugs its text, so a click beside a short title misses it, while the field gets all
    // the room. Rounding the width up keeps the last glyph from losing a fraction of a point.
    layout.title = QRectF(layout.header.left(), titleTop,
        std::min(room, std::ceil(metrics.horizontalAdvance(layout.titleText))), lineHeight);
    layout.titleField = QRectF(layout.header.left(), titleTop, room, lineHeight);

    // Written text comes first. Marks without text suppress the hint, which otherwise shows only
    // on a selected note that is not in drawing mode.
    const bool empty = item.text.value_or(QString()).isEmpty();
    if (!empty)
        layout.bodyText = *item.text;
    else if (!item.marks.value_or(QList<NoteMark> {}).isEmpty())
        layout.bodyText.clear();
    else if (state.selected && !state.drawing)
        layout.bodyText = QStringLiteral("Click to write");
    layout.bodyOpacity = empty ? 0.55 : 1;
    return layout;
}

// `zoom` has to be the one given to `of`, since the body rectangle is already scaled by it.
TextBoxLayout NoteLayout::bodyLayout(double zoom) const
{
    TextBoxLayout layout;
    layout.textRect = body;
    layout.font = canvasSystemFont(14 * zoom, QFont::Medium);
    layout.alignment = Qt::AlignLeft;
    layout.color = colors.ink;
    return layout;
}

// The buttons are tested before the drawing check, so they still take clicks in drawing mode. The
// card's margins give None, just as a point outside it does.
NoteLayout::Part NoteLayout::partAt(QPointF point, bool drawing) const
{
    if (!card.contains(point))
        return None;
    if (!toggle.isEmpty() && toggle.contains(point))
        return Toggle;
    if (!deleteButton.isEmpty() && deleteButton.contains(point))
        return Delete;
    if (drawing)
        return None;
    if (title.contains(point))
        return Title;
    if (body.contains(point))
        return Body;
    return None;
}
