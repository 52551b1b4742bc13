/*
 * Holds the tables of choices for text style and makes the changes that go with them. Each action
 * maker returns a name and a closure that edits whatever item it is given, so nothing changes
 * until the caller runs it. Regular weight, upright text, left alignment and the system design are
 * stored as absent fields, and code that reads an item must treat absent as that default. The
 * family lists are filtered from the font database and kept for the life of the program.
 */
#include "canvas/board/text_style_rules.h"

#include "canvas/model/canvas_colors.h"
#include "canvas/model/canvas_item.h"
#include "canvas/model/font_substitutes.h"

#include <QFontDatabase>
#include <QSet>
#include <algorithm>

namespace TextStyleRules {

namespace {

// Stands in for an absent size in both stepSize() and sizeLabel(), so the label and the next step
// start from the same number.
constexpr double defaultSize = 18;

} // namespace

const QStringList &systemDesigns()
{
    static const QStringList designs {
        QStringLiteral("system"), QStringLiteral("serif"), QStringLiteral("rounded"), QStringLiteral("mono")};
    return designs;
}

const QStringList &featuredNames()
{
    static const QStringList names {QStringLiteral("Helvetica Neue"), QStringLiteral("Avenir Next"),
        QStringLiteral("Futura"), QStringLiteral("Gill Sans"), QStringLiteral("Optima"),
        QStringLiteral("Georgia"), QStringLiteral("Baskerville"), QStringLiteral("Didot"),
        QStringLiteral("Bodoni 72"), QStringLiteral("Palatino"), QStringLiteral("Rockwell"),
        QStringLiteral("American Typewriter"), QStringLiteral("Copperplate"),
        QStringLiteral("Snell Roundhand"), QStringLiteral("Marker Felt")};
    return names;
}

// Must stay in ascending order: stepSize() takes the first match from either end as the nearest
// neighbour.
const QList<double> &textSizes()
{
    static const QList<double> sizes {12, 14, 16, 18, 24, 32, 40, 48, 64, 80, 96, 128};
    return sizes;
}

const QList<Alignment> &textAlignments()
{
    static const QList<Alignment> alignments {
        {QStringLiteral("left"), QStringLiteral("text.alignleft"), QStringLiteral("Left")},
        {QStringLiteral("center"), QStringLiteral("text.aligncenter"), QStringLiteral("Center")},
        {QStringLiteral("right"), QStringLiteral("text.alignright"), QStringLiteral("Right")},
    };
    return alignments;
}

QString fontFamilyDisplayName(const std::optional<QString> &font)
{
    if (!font || *font == QLatin1String("system"))
        return QStringLiteral("System");
    if (*font == QLatin1String("serif"))
        return QStringLiteral("New York");
    if (*font == QLatin1String("rounded"))
        return QStringLiteral("Rounded");
    if (*font == QLatin1String("mono"))
        return QStringLiteral("Mono");
    return *font;
}

// The size need not be in the table: 20 goes up to 24 or down to 18. A size beyond the table comes
// back into it in one direction only, so 200 goes down to 128 but stays 200 going up.
double stepSize(const std::optional<double> &fontSize, bool up)
{
    const double size = fontSize.value_or(defaultSize);
    const QList<double> &sizes = textSizes();
    if (up) {
        const auto next = std::find_if(sizes.cbegin(), sizes.cend(), [size](double s) { return s > size; });
        return next == sizes.cend() ? size : *next;
    }
    const auto previous = std::find_if(sizes.crbegin(), sizes.crend(), [size](double s) { return s < size; });
    return previous == sizes.crend() ? size : *previous;
}

QString sizeLabel(const std::optional<double> &fontSize)
{
    return QString::number(qint64(fontSize.value_or(defaultSize)));
}

Action setDesign(const QString &design)
{
    return {QStringLiteral("Font"), [design](CanvasItem &item) {
                item.font = design == QLatin1String("system") ? std::nullopt : std::optional(design);
            }};
}

Action setFamily(const QString &family)
{
    // The name is stored as given, not its substitute.
    return {QStringLiteral("Font"), [family](CanvasItem &item) { item.font = family; }};
}

Action setSize(double size)
{
    return {QStringLiteral("Text Size"), [size](CanvasItem &item) { item.fontSize = size; }};
}

// The step is taken from the size of the item passed in when the change runs, not from the size at
// the click.
Action stepSize(bool up)
{
    return {
        QStringLiteral("Text Size"), [up](CanvasItem &item) { item.fontSize = stepSize(item.fontSize, up); }};
}

Action toggleBold()
{
    // Absent and false both count as off and become true; on becomes absent, so false is never
    // written.
    return {QStringLiteral("Bold"),
        [](CanvasItem &item) { item.bold = item.bold.value_or(false) ? std::nullopt : std::optional(true); }};
}

Action toggleItalic()
{
    return {QStringLiteral("Italic"), [](CanvasItem &item) {
                item.italic = item.italic.value_or(false) ? std::nullopt : std::optional(true);
            }};
}

// The key is not checked against textAlignments(). An unknown one would be stored as it is and
// match no alignment toggle.
Action setAlignment(const QString &key)
{
    return {QStringLiteral("Alignment"), [key](CanvasItem &item) {
                item.align = key == QLatin1String("left") ? std::nullopt : std::optional(key);
            }};
}

QStringList visibleFamilies(const QStringList &families)
{
    // Qt names a family that several foundries make "Family [foundry]", once per foundry: the
    // list names it once, as a font is asked for by family.
    QStringList visible;
    QSet<QString> seen;
    for (const QString &family : families) {
        // "Sans [A]" and "Sans [B]" both become "Sans", listed where the first one stood; a name
        // without a bracket stays whole. The cut comes first so that the duplicate test sees the
        // bare name.
        const QString name = family.section(QStringLiteral(" ["), 0, 0);
        if (!name.startsWith(QLatin1Char('.')) && !seen.contains(name)) {
            seen.insert(name);
            visible.append(name);
        }
    }
    return visible;
}

QStringList featuredFamilies(const QStringList &installed)
{
    const QStringList visible = visibleFamilies(installed);
    const QSet<QString> families(visible.cbegin(), visible.cend());
    QStringList featured;
    // Looked up by substitute but listed by the featured name, so that name is what the menu shows
    // and the item stores.
    std::copy_if(featuredNames().cbegin(), featuredNames().cend(), std::back_inserter(featured),
        [&families](const QString &name) { return families.contains(FontSubstitutes::family(name)); });
    return featured;
}

const QStringList &installedFamilies()
{
    // Read once, so a font installed while the program runs does not appear until the next start.
    static const QStringList families = visibleFamilies(QFontDatabase::families());
    return families;
}

const QStringList &featuredFamilies()
{
    static const QStringList families = featuredFamilies(installedFamilies());
    return families;
}

bool writesLatin(const QString &family)
{
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    // A family the database does not know has no writing systems, so the answer is false and its
    // entry keeps the menu's face.
    return systems.contains(QFontDatabase::Latin) && !systems.contains(QFontDatabase::Symbol);
}

QColor drawnTextColor(const CanvasItem &item, bool light)
{
    return hexColor(item).value_or(light ? QColor(Qt::black) : QColor(Qt::white));
}

} // namespace TextStyleRules
