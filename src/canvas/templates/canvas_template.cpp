/*
 * Keeps the fixed facts about the built-in templates in one constant table and answers lookups
 * from it. A template object holds just its case; entry() turns that into a table row, and the
 * small getters read one field of the row. The lists come from the same table: allCases() in table
 * order, catalogue() regrouped by category. The content summary works differently: it builds the
 * sample board and counts its items with a second table of rules.
 */
#include "canvas/templates/canvas_template.h"

#include "canvas/model/canvas_item.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <array>

namespace {

// The strings are literals, so the pointers stay valid for the whole run and the table can be
// constexpr.
struct Entry
{
    CanvasTemplate::Case value;
    const char *caseName;
    const char *title;
    const char *tagline;
    const char *symbol;
    // Must match a name in categories() letter for letter, or catalogue() leaves the template out.
    const char *category;
    // Independent of the row's place in the table: Storyboard is the sixth row but has 4 in Plan,
    // after ProjectBoard, SprintPlanning and UserJourney.
    int order;
};

// In declaration order, so the table can be indexed by the case.
constexpr std::array<Entry, 16> entries {{
    {CanvasTemplate::WebsiteMood, "websiteMood", "Website Mood Board",
        "Set the look of a site before any layout work", "macwindow", "Design", 1},
    {CanvasTemplate::MoodBoard, "moodBoard", "Mood Board", "Collect a look: photos, colours and one idea",
        "photo.on.rectangle.angled", "Design", 2},
    {CanvasTemplate::FontPairings, "fontPairings", "Font Pairings", "Try three font pairs on the same words",
        "textformat", "Design", 3},
    {CanvasTemplate::SiteMap, "siteMap", "Site Map", "Plan every page of a site and the path to buy",
        "rectangle.connected.to.line.below", "Build", 1},
    {CanvasTemplate::Compare, "compare", "Compare Options", "Put three options side by side and decide",
        "rectangle.split.3x1", "Design", 4},
    {CanvasTemplate::Storyboard, "storyboard", "Storyboard", "Plan a short film shot by shot", "film", "Plan",
        4},
    {CanvasTemplate::ProjectBoard, "projectBoard", "Project Board", "Countdown, roadmap and a to do board",
        "checklist", "Plan", 1},
    {CanvasTemplate::Brainstorm, "brainstorm", "Brainstorm", "Sort loose ideas and pick what to try first",
        "lightbulb", "Team", 1},
    {CanvasTemplate::TeamRoles, "teamRoles", "Team Roles", "Agree who owns what and who hands off to whom",
        "person.3", "Team", 2},
    {CanvasTemplate::SprintPlanning, "sprintPlanning", "Sprint Planning",
        "Pick what fits in the next two weeks", "calendar.badge.clock", "Plan", 2},
    {CanvasTemplate::SystemArchitecture, "systemArchitecture", "System Architecture",
        "Sketch how clients, services and data connect", "server.rack", "Build", 2},
    {CanvasTemplate::RequestFlow, "requestFlow", "Request Flow", "Trace one request from click to done",
        "arrow.triangle.branch", "Build", 3},
    {CanvasTemplate::ModelBrief, "modelBrief", "3D Model Brief",
        "Brief one 3D asset: refs, size, materials, files", "cube", "Build", 4},
    {CanvasTemplate::LightingStudy, "lightingStudy", "Lighting Study", "Choose light and camera for a render",
        "sun.max", "Build", 5},
    {CanvasTemplate::Retrospective, "retrospective", "Retrospective",
        "Look back on a sprint and choose what to change", "sailboat", "Team", 3},
    {CanvasTemplate::UserJourney, "userJourney", "User Journey",
        "Map what one customer does, feels and needs", "point.topleft.down.curvedto.point.bottomright.up",
        "Plan", 3},
}};

const Entry &entry(CanvasTemplate tpl)
{
    // The index is not compared with the row's own value, so a new case needs its row at the same
    // position. SiteMap is case 3 and reads the fourth row.
    return entries[static_cast<size_t>(tpl.value())];
}

struct SummaryKind
{
    const char *singular;
    const char *plural;
    // A plain function pointer, so the rules can be lambdas only while they capture nothing.
    bool (*counts)(const CanvasItem &);
};

// Order and words of the summary; an item is counted by every rule it meets.
const std::array<SummaryKind, 6> summaryKinds {{
    {"dorel", "dorels", [](const CanvasItem &item) { return item.kind == QLatin1String("frame"); }},
    {"note", "notes", [](const CanvasItem &item) { return item.isNote(); }},
    {"photo", "photos", [](const CanvasItem &item) { return item.imageName.has_value(); }},
    {"text box", "text boxes", [](const CanvasItem &item) { return item.fill == QLatin1String("clear"); }},
    {"sketch", "sketches", [](const CanvasItem &item) { return item.marks && !item.marks->isEmpty(); }},
    {"link", "links", [](const CanvasItem &item) { return item.kind == QLatin1String("arrow"); }},
}};

} // namespace

QString CanvasTemplate::rawValue() const
{
    return QString::fromUtf8(entry(*this).title);
}

std::optional<CanvasTemplate> CanvasTemplate::fromRawValue(const QString &title)
{
    for (const Entry &e : entries) {
        // Reads the title as Latin-1, while rawValue() reads it as UTF-8. The two agree because
        // every title is ASCII; a title with other letters would not be found by its own raw
        // value.
        if (title == QLatin1String(e.title))
            return CanvasTemplate(e.value);
    }
    return std::nullopt;
}

QList<CanvasTemplate> CanvasTemplate::allCases()
{
    QList<CanvasTemplate> all;
    for (const Entry &e : entries)
        all.append(e.value);
    return all;
}

QString CanvasTemplate::caseName() const
{
    return QString::fromLatin1(entry(*this).caseName);
}

QString CanvasTemplate::tagline() const
{
    return QString::fromUtf8(entry(*this).tagline);
}

QString CanvasTemplate::symbol() const
{
    return QString::fromLatin1(entry(*this).symbol);
}

QString CanvasTemplate::category() const
{
    return QString::fromLatin1(entry(*this).category);
}

int CanvasTemplate::order() const
{
    return entry(*this).order;
}

QStringList CanvasTemplate::categories()
{
    return {
        QStringLiteral("Design"), QStringLiteral("Plan"), QStringLiteral("Team"), QStringLiteral("Build")};
}

QList<CanvasTemplate> CanvasTemplate::catalogue()
{
    const QList<CanvasTemplate> all = allCases();
    QList<CanvasTemplate> result;
    for (const QString &category : categories()) {
        QList<CanvasTemplate> inCategory;
        std::copy_if(all.cbegin(), all.cend(), std::back_inserter(inCategory),
            [&](CanvasTemplate tpl) { return tpl.category() == category; });
        // The copy above keeps table order and the sort is stable, so equal order numbers would
        // stay in table order. Build comes out as SiteMap, SystemArchitecture, RequestFlow,
        // ModelBrief, LightingStudy.
        std::stable_sort(inCategory.begin(), inCategory.end(),
            [](CanvasTemplate a, CanvasTemplate b) { return a.order() < b.order(); });
        result.append(inCategory);
    }
    return result;
}

QString CanvasTemplate::contentSummary() const
{
    // Builds the whole board on each call just to count it; the position does not matter for that,
    // so the origin will do. The leading :: is needed because this member hides the free function
    // of the same name.
    return ::contentSummary(items(QPointF(0, 0)));
}

size_t qHash(CanvasTemplate tpl, size_t seed)
{
    return qHash(tpl.rawValue(), seed);
}

QString contentSummary(const QList<CanvasItem> &items)
{
    QStringList parts;
    for (const SummaryKind &kind : summaryKinds) {
        const auto count = std::count_if(items.cbegin(), items.cend(), kind.counts);
        // Kinds with no items are skipped, so an empty list gives an empty string.
        if (count < 1)
            continue;
        // Five frames, one note and no photos give "5 dorels", the separator and "1 note".
        parts.append(
            QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? kind.singular : kind.plural)));
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}
