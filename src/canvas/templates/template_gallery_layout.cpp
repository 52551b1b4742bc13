/*
 * Computes, from a window size and a few measured label widths, where the gallery's controls lie,
 * and finds which of them a point falls on. layoutTemplateGallery fixes the scale and the toWindow
 * transform, then fills the rectangles of either the browse page or the detail page; those of the
 * other page stay empty. Only toWindow depends on the window, so hit testing maps the point back
 * through its inverse. Nothing is kept between calls: the scroll comes in with the input, and
 * maxScroll and scrollShowing work on the finished layout.
 */
#include "canvas/templates/template_gallery_layout.h"

#include <algorithm>
#include <cmath>

namespace {

using L = TemplateGalleryLayout;

constexpr double noteHeight = 15;
constexpr double noteSpacing = 8;
constexpr double gridInset = 4;

void layoutBrowse(L &layout, const L::Input &input)
{
    const double left = L::margin;
    const double right = L::panelSize.width() - L::margin;
    layout.title = QRectF(left, L::margin, 400, 27);
    // Room above and below the line, so a panel shrunk for a small window keeps its descenders.
    layout.subtitle = QRectF(left, L::margin + 27, 500, 20);
    layout.closeButton = QRectF(right - 30, L::margin, 30, 30);

    const double rowTop = layout.subtitle.bottom() + 18;
    double x = left;
    for (qsizetype i = 0; i < input.chips.size(); ++i) {
        // Rounded up so that a fraction of a point does not cut the label: 41.3 gives 42 + 24 =
        // 66, and the next chip starts 72 further on. A chip without a measured width counts as
        // 30.
        const double width = std::ceil(input.chipTextWidths.value(i, 30)) + 24;
        layout.chips.append(QRectF(x, rowTop + 2, width, 26));
        x += width + 6;
    }
    layout.searchField = QRectF(right - 290, rowTop, 290, 30);
    const QRectF inner = layout.searchField.adjusted(12, 0, -12, 0);
    layout.searchIcon = QRectF(inner.left(), inner.top(), 14, inner.height());
    layout.clearButton
        = input.hasQuery ? QRectF(inner.right() - 14, inner.top(), 14, inner.height()) : QRectF();
    const double textLeft = layout.searchIcon.right() + 6;
    const double textRight = input.hasQuery ? layout.clearButton.left() - 6 : inner.right();
    layout.searchText = QRectF(textLeft, inner.top(), textRight - textLeft, inner.height());

    layout.hint = QRectF(left, L::panelSize.height() - L::margin - 14, right - left, 14);
    const double gridTop = layout.searchField.bottom() + 18;
    // With the fixed sizes above, the grid runs from 139 to 582, which is 443 high.
    layout.grid = QRectF(left, gridTop, right - left, layout.hint.top() - 18 - gridTop);

    double y = 0;
    if (input.noMatchNote) {
        layout.note = QRectF(left, gridTop - input.scroll, right - left, noteHeight);
        y = noteHeight + noteSpacing;
    }
    y += gridInset;
    const double columnWidth = (layout.grid.width() - L::columnSpacing) / 2;
    const int rows = (input.cardCount + 1) / 2;
    for (int i = 0; i < input.cardCount; ++i) {
        const int row = i / 2;
        const int column = i % 2;
        // Cards fill row by row. At scroll 0 without the note, card 3 is in row 1, column 1, at
        // left 26 + 434 = 460 and top 139 + 4 + 327 = 470.
        layout.cards.append(QRectF(left + column * (columnWidth + L::columnSpacing),
            gridTop - input.scroll + y + row * (L::cardHeight + L::rowSpacing), columnWidth, L::cardHeight));
    }
    // Independent of the scroll: five cards make three rows, 4 + 915 + 44 + 4 = 967. The max keeps
    // zero cards from subtracting a spacing.
    layout.contentHeight = y + rows * L::cardHeight + std::max(0, rows - 1) * L::rowSpacing + gridInset;
}

void layoutDetail(L &layout, const L::Input &input)
{
    const double left = L::margin;
    const double right = L::panelSize.width() - L::margin;
    const double bottom = L::panelSize.height() - L::margin;
    layout.backButton = QRectF(left, L::margin, 14 + 6 + std::ceil(input.backTextWidth), 30);
    layout.closeButton = QRectF(right - 30, L::margin, 30, 30);

    const double footerHeight = 24 + 4 + 16 + 4 + 15;
    const double footerTop = bottom - footerHeight;
    layout.picture = QRectF(left, layout.closeButton.bottom() + 16, right - left,
        footerTop - 16 - layout.closeButton.bottom() - 16);
    const double useWidth = 22 + std::ceil(input.useTextWidth) + 22;
    layout.useButton = QRectF(right - useWidth, footerTop + (footerHeight - 38) / 2, useWidth, 38);
    const double textWidth = layout.useButton.left() - 16 - left;
    layout.detailTitle = QRectF(left, footerTop, textWidth, 24);
    layout.detailTagline = QRectF(left, footerTop + 28, textWidth, 16);
    layout.detailSummary = QRectF(left, footerTop + 48, textWidth, 15);
}

} // namespace

double templateGalleryScale(const QSizeF &window)
{
    // A 1000 × 700 window gives min(1.08, 1, 0.98) = 0.98. Below the minimum scale the panel no
    // longer shrinks and reaches past the window.
    const double fit = std::min({(window.width() - 32) / L::panelSize.width(), 1.0,
        (window.height() - L::topBand - 20) / L::panelSize.height()});
    return std::max(L::minimumScale, fit);
}

TemplateGalleryLayout layoutTemplateGallery(const QSizeF &window, const TemplateGalleryLayout::Input &input)
{
    L layout;
    layout.scale = templateGalleryScale(window);
    layout.scroll = input.scroll;
    const QPointF centre(window.width() / 2, (window.height() - L::topBand) / 2 + L::topBand);
    // QTransform applies the last call first: panel centre to the origin, then scale, then to the
    // centre below the band.
    layout.toWindow = QTransform::fromTranslate(centre.x(), centre.y())
                          .scale(layout.scale, layout.scale)
                          .translate(-L::panelSize.width() / 2, -L::panelSize.height() / 2);
    if (input.detail)
        layoutDetail(layout, input);
    else
        layoutBrowse(layout, input);
    return layout;
}

double TemplateGalleryLayout::maxScroll() const
{
    return std::max(0.0, contentHeight - grid.height());
}

double TemplateGalleryLayout::scrollShowing(int index) const
{
    if (index < 0 || index >= cards.size())
        return scroll;
    const QRectF card = cards.at(index);
    double wanted = scroll;
    // Card rectangles already include the scroll, so the overhang is added to it: card 3 with its
    // bottom at 775 and the grid's at 582 moves scroll 0 to 193.
    if (card.top() < grid.top())
        wanted = scroll - (grid.top() - card.top());
    else if (card.bottom() > grid.bottom())
        wanted = scroll + (card.bottom() - grid.bottom());
    return std::clamp(wanted, 0.0, maxScroll());
}

TemplateGalleryHit hitTemplateGallery(const TemplateGalleryLayout &layout, bool detail, QPointF windowPoint)
{
    using Hit = TemplateGalleryHit;
    const QPointF p = layout.toWindow.inverted().map(windowPoint);
    if (!layout.panel.contains(p))
        return {Hit::Backdrop};
    if (layout.closeButton.contains(p))
        return {Hit::Close};
    if (detail) {
        if (layout.backButton.contains(p))
            return {Hit::Back};
        if (layout.useButton.contains(p))
            return {Hit::Use};
        return {Hit::Panel};
    }
    for (qsizetype i = 0; i < layout.chips.size(); ++i) {
        if (layout.chips.at(i).contains(p))
            return {Hit::Chip, int(i)};
    }
    // Tested before the search field, which encloses it.
    if (layout.clearButton.contains(p))
        return {Hit::ClearSearch};
    if (layout.searchField.contains(p))
        return {Hit::Search};
    // Scrolled cards keep rectangles beyond the grid, so without this test a point on the title or
    // the hint could hit a card that is clipped away there.
    if (layout.grid.contains(p)) {
        for (qsizetype i = 0; i < layout.cards.size(); ++i) {
            if (layout.cards.at(i).contains(p))
                return {Hit::Card, int(i)};
        }
    }
    return {Hit::Panel};
}
