/*
 * Turns the gallery's clicks, hovers and chip choices into writes on a TemplateGalleryState,
 * keeping nothing between calls. The order of the writes matters, because the state's setters
 * announce changes and setting the query also moves the focus. Other functions work out what to
 * display, and a separate calculation enlarges a window frame whose content is below a minimum.
 */
#include "canvas/templates/template_gallery_rules.h"

#include "canvas/templates/template_gallery_state.h"

#include <algorithm>

namespace TemplateGalleryRules {

namespace {

const QString allChip = QStringLiteral("All");

// Only spaces and tabs count as blank; the empty string does too.
bool isBlank(const QString &query)
{
    return std::all_of(query.begin(), query.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

} // namespace

void open(TemplateGalleryState &state)
{
    state.setTemplateFocus(0);
    state.setTemplateInspecting(std::nullopt);
    state.setShowingTemplates(true);
}

void close(TemplateGalleryState &state)
{
    state.setShowingTemplates(false);
    state.setTemplateInspecting(std::nullopt);
}

void back(TemplateGalleryState &state)
{
    state.setTemplateInspecting(std::nullopt);
}

QStringList chips()
{
    QStringList names {allChip};
    const QList<CanvasTemplate> all = CanvasTemplate::allCases();
    for (const QString &category : CanvasTemplate::categories()) {
        if (std::any_of(all.begin(), all.end(), [&](CanvasTemplate t) { return t.category() == category; }))
            names.append(category);
    }
    return names;
}

void chooseChip(TemplateGalleryState &state, const QString &chip)
{
    // Cleared before the section is set: a query change can drop the category, which would undo
    // the choice.
    state.setTemplateQuery(QString());
    state.setTemplateSection(chip == allChip ? std::nullopt : std::optional(chip));
    state.setTemplateFocus(0);
}

bool isChipSelected(const TemplateGalleryState &state, const QString &chip)
{
    if (!state.templateQuery().isEmpty())
        return false;
    return state.templateSection() ? *state.templateSection() == chip : chip == allChip;
}

bool showsNoMatchNote(const QString &query)
{
    return !isBlank(query) && !CanvasTemplate::hasGoodMatch(query);
}

void hover(TemplateGalleryState &state, int index, Timestamp now)
{
    if (now.since(state.lastTemplateKeyMove()) <= hoverHoldOff)
        return;
    // Written first because it is not announced: whoever reacts to the focus change then finds it
    // false and does not scroll the grid.
    state.setTemplateFocusFromKeys(false);
    state.setTemplateFocus(index);
}

void inspect(TemplateGalleryState &state, int index)
{
    const QList<CanvasTemplate> visible = state.visibleTemplates();
    if (index < 0 || index >= visible.size())
        return;
    state.setTemplateFocus(index);
    state.setTemplateInspecting(visible.at(index));
}

std::optional<QRectF> grownWindowFrame(
    const QRectF &frame, const QSizeF &content, const QRectF &visibleFrame, const QSizeF &minimum)
{
    if (content.width() >= minimum.width() && content.height() >= minimum.height())
        return std::nullopt;
    const QSizeF decoration = frame.size() - content;
    const QSizeF grown(std::max(content.width(), std::min(visibleFrame.width(), minimum.width())),
        std::max(content.height(), std::min(visibleFrame.height() - 30, minimum.height())));
    // An 800 x 600 frame at (100, 100) with 800 x 572 content and a 900 x 700 minimum becomes 900
    // x 728. Keeping its top edge at 700 gives y = -28, which a visible frame starting at 0 lifts
    // to 0.
    const QSizeF size = grown + decoration;
    // Screen coordinates grow upwards: the top edge is the larger y.
    double x = frame.left();
    double y = frame.top() + frame.height() - size.height();
    // The far edge is applied last, so a size beyond the visible frame overhangs at the left and
    // bottom.
    x = std::min(visibleFrame.right() - size.width(), std::max(visibleFrame.left(), x));
    y = std::min(visibleFrame.top() + visibleFrame.height() - size.height(), std::max(visibleFrame.top(), y));
    return QRectF(QPointF(x, y), size);
}

} // namespace TemplateGalleryRules
