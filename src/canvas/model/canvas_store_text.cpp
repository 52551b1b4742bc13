// CanvasStore text boxes and notes: fitting and styling text, note colours and drawing on notes.
#include "canvas/model/canvas_store.h"

#include "canvas/model/canvas_colors.h"
#include "canvas/model/font_substitutes.h"
#include "canvas/model/stroke_geometry.h"
#include "canvas/model/text_box_text.h"
#include "canvas/model/text_item_font.h"
#include "platform/defaults.h"
#include "platform/platform.h"

#include <QFont>
#include <algorithm>
#include <cmath>

namespace {

// Both keys hold the last choices made through setNoteColor and setNoteFill, which addNote reads
// for the next note.
const QString stickyColorKey = QStringLiteral("stickyColor");
const QString stickyFillKey = QStringLiteral("stickyFill");
constexpr double resampleStep = 1.5;

bool isTrimmedEmpty(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Points every resampleStep along the mark, so the eraser cuts between stored points too.
QList<QPointF> resampled(const QList<QPointF> &points)
{
    QList<QPointF> out;
    for (const QPointF &p : points) {
        if (!out.isEmpty()) {
            // Kept by value because the appends below can reallocate the list and leave a
            // reference dangling.
            const QPointF last = out.last();
            const double d = std::hypot(p.x() - last.x(), p.y() - last.y());
            // Segments are split evenly, not at exact steps: length 6 gives n = 4 and new points
            // at 1.5, 3 and 4.5, while length 2 gives n = 1 and stays whole. Gaps just under 3 can
            // therefore remain.
            const int n = d > resampleStep ? int(d / resampleStep) : 0;
            for (int j = 1; n >= 2 && j < n; ++j)
                out.append(last + (p - last) * (double(j) / n));
        }
        out.append(p);
    }
    return out;
}

} // namespace

QFont CanvasStore::textFont(const CanvasItem &item)
{
    return textItemFont(item, 1);
}

void CanvasStore::fitTextHeight(const QUuid &id)
{
    if (!fitTextHeightInPlace(id))
        return;
    Q_EMIT stateChanged();
    // No undo step of its own, yet the document must count the edit.
    changedWithoutUndo();
}

// Changes only the height and reports whether it did, without a signal or undo step, so the commit
// methods can fold it into their own edit. An unknown id, or a fill other than "clear", is left
// alone.
bool CanvasStore::fitTextHeightInPlace(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || m_items[index].fill != QLatin1String("clear"))
        return false;
    const CanvasItem &item = m_items[index];
    const double width = TextBoxText::lineWidth(item.width);
    // Unset text is measured as one space, which gives it the height of a line; an empty string
    // would measure as zero.
    const QString text = item.text.value_or(QStringLiteral(" "));
    const QFont font = textFont(item);
    // measureText, when set, replaces the built-in measuring.
    const double measured
        = measureText ? measureText(text, font, width) : FontSubstitutes::measuredHeight(text, font, width);
    const double h = std::ceil(measured) + 16;
    // Differences of up to one unit are ignored, so rounding does not cause endless edits. Written
    // as a negated test, it also returns for a NaN measurement, which would otherwise reach the
    // item.
    if (!(std::fabs(h - item.height) > 1))
        return false;
    // Even empty text keeps a usable box: font size 24 gives at least 44, and an unset size 38.
    const double minimum = item.fontSize ? *item.fontSize + 20 : 38;
    m_items[index].height = std::max(h, minimum);
    clampGeometry(m_items[index]);
    return true;
}

// The change runs after registerUndo, and only if the item exists. Fitting comes last because a
// new font or size alters the measured height; it signals again only when the height really
// changes.
void CanvasStore::restyleText(
    const QUuid &id, const QString &undoName, const std::function<void(CanvasItem &)> &change)
{
    if (const qsizetype index = indexOf(id); index >= 0) {
        registerUndo(undoName);
        change(m_items[index]);
        Q_EMIT stateChanged();
        changed();
    }
    fitTextHeight(id);
}

// Adds an empty box and opens it for editing without registering undo. commitNewText settles that
// later: it either records the finished box as one step or removes it again.
QUuid CanvasStore::startText(const QPointF &point)
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.text = QString();
    item.x = point.x();
    item.y = point.y() - 14;
    item.width = 260;
    item.height = 44;
    item.fill = QStringLiteral("clear");
    clampGeometry(item);
    freshText.insert(item.id);
    m_items.append(item);
    m_selectedIDs = {item.id};
    m_editingID = item.id;
    Q_EMIT stateChanged();
    changed();
    return item.id;
}

void CanvasStore::commitNewText(const QUuid &id, const QString &text)
{
    freshText.remove(id);
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    // Blank text takes the box away, and with no step registered by startText there is none to add
    // here either.
    if (isTrimmedEmpty(text)) {
        m_items.removeAt(index);
        m_selectedIDs.remove(id);
        Q_EMIT stateChanged();
        changed();
        return;
    }
    // The undo state is the current list minus the box, so undoing goes back to before startText
    // instead of to an empty box.
    QList<CanvasItem> before = m_items;
    before.removeAt(index);
    registerUndo(QStringLiteral("Add Text"), before);
    m_items[index].text = text;
    // The edit's own undo step already counts the new height.
    fitTextHeightInPlace(id);
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::commitDrafts(const QUuid &id, const QString &text, const std::optional<QString> &title)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    const CanvasItem &item = m_items[index];
    // An unset text differs from an empty string, so committing "" to an item without text still
    // counts as an edit.
    const bool textChanged = item.text != text;
    // A title of nullopt means the caller has none to commit, and the stored title stays.
    const bool titleChanged = title && item.title != *title;
    if (!textChanged && !titleChanged)
        return;
    // When both changed, a single step covers them and takes the text's name.
    registerUndo(textChanged ? QStringLiteral("Edit Text") : QStringLiteral("Rename Note"));
    CanvasItem &target = m_items[index];
    if (textChanged)
        target.text = text;
    if (titleChanged)
        target.title = title;
    fitTextHeightInPlace(id);
    Q_EMIT stateChanged();
    changed();
}

QUuid CanvasStore::addNote(const QRectF &visibleRect)
{
    const Defaults &defaults = *platform().defaults;
    // The title number is the count of notes now on the board plus one: three notes give "Note 4".
    const qsizetype notes = std::count_if(
        m_items.cbegin(), m_items.cend(), [](const CanvasItem &item) { return item.isNote(); });
    CanvasItem note;
    note.id = QUuid::createUuid();
    note.text = QString();
    note.width = 240;
    note.height = 180;
    note.color = paletteFamily(defaults.stringValue(stickyColorKey).value_or(QStringLiteral("graphite")));
    note.fill = defaults.stringValue(stickyFillKey);
    note.title = QStringLiteral("Note %1").arg(notes + 1);
    insert(note, visibleRect);
    // Editing starts on the item that is selected once insert() has run; without exactly one
    // selected item, this passes nullopt.
    setEditingID(selectedID());
    return note.id;
}

void CanvasStore::setNoteColor(const QUuid &id, const std::optional<QString> &color)
{
    const qsizetype index = indexOf(id);
    // Only a real colour on an existing note becomes the default for new notes; clearing a colour,
    // or colouring another kind of item, leaves the default as it was.
    if (color && index >= 0 && m_items[index].isNote())
        platform().defaults->setString(stickyColorKey, *color);
    if (index < 0)
        return;
    registerUndo(QStringLiteral("Colour"));
    m_items[index].color = color;
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::setNoteFill(const QUuid &id, bool solid)
{
    const qsizetype index = indexOf(id);
    if (index >= 0) {
        registerUndo(solid ? QStringLiteral("Solid Note") : QStringLiteral("Tinted Note"));
        // Tinted is stored as an unset fill, and the matching default is removed rather than
        // written, so addNote reads back the same unset value.
        m_items[index].fill = solid ? std::optional(QStringLiteral("solid")) : std::nullopt;
        Q_EMIT stateChanged();
        changed();
    }
    // The default is updated even when the id matches no item.
    if (solid)
        platform().defaults->setString(stickyFillKey, QStringLiteral("solid"));
    else
        platform().defaults->remove(stickyFillKey);
}

void CanvasStore::startDrawing(const QUuid &id)
{
    setEditingID(std::nullopt);
    selectWithGroup(id);
    bringToFront(id, false);
    m_drawingNoteID = id;
    // Clearing the flag makes the first cut of this drawing session register its own undo step.
    erasing = false;
    Q_EMIT stateChanged();
}

void CanvasStore::addNoteMark(const QUuid &id, const NoteMark &mark)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    registerUndo(QStringLiteral("Draw"));
    CanvasItem &item = m_items[index];
    QList<NoteMark> marks = item.marks.value_or(QList<NoteMark> {});
    marks.append(mark);
    item.marks = marks;
    Q_EMIT stateChanged();
    changed();
}

// The point comes as fractions of the note, while radius and mark widths are in canvas units, so
// all distances are taken in canvas units and converted back at the end. Marks are cut where the
// eraser touches them, and one mark can become several.
void CanvasStore::eraseNoteMarks(const QUuid &id, const QPointF &point, double radius)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || !m_items[index].marks || m_items[index].marks->isEmpty())
        return;
    const CanvasItem &item = m_items[index];
    // The floor of 1 keeps the later divisions by w and h away from zero.
    const double w = std::max(1.0, item.width);
    const double h = std::max(1.0, item.height);
    const QPointF eraser(point.x() * w, point.y() * h);
    const auto distance
        = [&eraser](const QPointF &p) { return std::hypot(p.x() - eraser.x(), p.y() - eraser.y()); };

    QList<NoteMark> result;
    bool cut = false;
    for (const NoteMark &mark : *item.marks) {
        // Contact is with the mark's edge, not its centre line: width 4 and radius 6 give a reach
        // of 8.
        const double reach = mark.width / 2 + radius;
        // Most marks lie away from the eraser: their bounds, read in place, say so.
        const qsizetype count = mark.points.size() / 2;
        if (count == 0) {
            result.append(mark);
            continue;
        }
        double left = mark.points[0] * w, right = left, top = mark.points[1] * h, bottom = top;
        for (qsizetype k = 1; k < count; ++k) {
            left = std::min(left, mark.points[2 * k] * w);
            right = std::max(right, mark.points[2 * k] * w);
            top = std::min(top, mark.points[2 * k + 1] * h);
            bottom = std::max(bottom, mark.points[2 * k + 1] * h);
        }
        if (eraser.x() < left - reach || eraser.x() > right + reach || eraser.y() < top - reach
            || eraser.y() > bottom + reach) {
            result.append(mark);
            continue;
        }
        QList<QPointF> points;
        points.reserve(count);
        for (qsizetype k = 0; k < count; ++k)
            points.append({mark.points[2 * k] * w, mark.points[2 * k + 1] * h});
        const QList<QPointF> dense = resampled(points);
        // A mark whose bounds were near but whose points were not keeps its original points, so a
        // near miss never resamples or simplifies it.
        if (std::none_of(dense.begin(), dense.end(), [&](const QPointF &p) { return distance(p) < reach; })) {
            result.append(mark);
            continue;
        }
        cut = true;
        QList<QPointF> run;
        const auto flush = [&] {
            // A piece needs two points to be a line, so shorter leftovers vanish. Copying the mark
            // carries over its other properties, and simplifying removes most of the points that
            // resampling added.
            if (run.size() >= 2) {
                NoteMark piece = mark;
                piece.points.clear();
                for (const QPointF &p : simplifyStroke(run, 0.6)) {
                    piece.points.append(round4(p.x() / w));
                    piece.points.append(round4(p.y() / h));
                }
                result.append(piece);
            }
            run.clear();
        };
        // Each point within reach ends the current piece. For a straight mark from 0 to 30 with
        // the eraser at 15 and a reach of 5, points lie 1.5 apart, those from 10.5 to 19.5 go, and
        // pieces 0 to 9 and 21 to 30 remain.
        for (const QPointF &p : dense) {
            if (distance(p) >= reach)
                run.append(p);
            else
                flush();
        }
        // The piece after the last cut has no erased point behind it to end it, so it is stored
        // here.
        flush();
    }
    if (!cut)
        return;
    // Later cuts find the flag set and join the first one's undo step, so one sweep of the eraser
    // is undone at once.
    if (!erasing) {
        registerUndo(QStringLiteral("Erase"));
        erasing = true;
    }
    m_items[index].marks = result;
    Q_EMIT stateChanged();
    changed();
}
