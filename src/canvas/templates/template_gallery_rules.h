#pragma once

#include "canvas/templates/canvas_template.h"
#include "platform/timestamp.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

class TemplateGalleryState;

// What the gallery's controls do to the gallery state; the canvas window's key rules drive the
// same state from the keyboard.
namespace TemplateGalleryRules {

// Within this long after a key moved the focus, the pointer does not take it.
constexpr double hoverHoldOff = 0.4;

// "Templates…" and "Explore Templates": the browse page, first card.
void open(TemplateGalleryState &state);
// The close buttons and the backdrop.
void close(TemplateGalleryState &state);
// "All Templates".
void back(TemplateGalleryState &state);
// "All" and the categories that hold a template, in category order.
QStringList chips();
void chooseChip(TemplateGalleryState &state, const QString &chip);
bool isChipSelected(const TemplateGalleryState &state, const QString &chip);
// The note above the closest templates when nothing matches well.
bool showsNoMatchNote(const QString &query);
// The pointer entered the card at `index`.
void hover(TemplateGalleryState &state, int index, Timestamp now);
// A single click on the card at `index` (double clicks use the template instead).
void inspect(TemplateGalleryState &state, int index);

// The frame (screen coordinates, y up) that gives a window at least `minimum` content within
// the visible frame, its top-left corner kept where it can be; none when it is large enough.
std::optional<QRectF> grownWindowFrame(
    const QRectF &frame, const QSizeF &content, const QRectF &visibleFrame, const QSizeF &minimum);

} // namespace TemplateGalleryRules
