/*
 * Checks the fixed facts that templates carry, the two orders they are listed in, and the summary
 * line made from a list of items. A template is found by its exact title and hashed by it too, so
 * the title serves as its key. Expected values are written out by hand, so a change to a title,
 * category or position has to be made here as well.
 */
#include "canvas/model/canvas_item.h"
#include "canvas/templates/canvas_template.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

using T = CanvasTemplate;

QStringList titles(const QList<CanvasTemplate> &templates)
{
    QStringList result;
    for (const CanvasTemplate tpl : templates)
        result.append(tpl.rawValue());
    return result;
}

} // namespace

TEST(CanvasTemplate, DescriptionsFollowTheCase)
{
    struct Case
    {
        CanvasTemplate tpl;
        const char *caseName, *title, *symbol, *category;
        int order;
    };
    // The order counts within a category, not over the whole catalogue: Compare and Storyboard
    // both have 4, one in Design and one in Plan.
    const Case cases[] = {
        {T::WebsiteMood, "websiteMood", "Website Mood Board", "macwindow", "Design", 1},
        {T::Compare, "compare", "Compare Options", "rectangle.split.3x1", "Design", 4},
        {T::Storyboard, "storyboard", "Storyboard", "film", "Plan", 4},
        {T::TeamRoles, "teamRoles", "Team Roles", "person.3", "Team", 2},
        {T::ModelBrief, "modelBrief", "3D Model Brief", "cube", "Build", 4},
        {T::Retrospective, "retrospective", "Retrospective", "sailboat", "Team", 3},
        {T::UserJourney, "userJourney", "User Journey", "point.topleft.down.curvedto.point.bottomright.up",
            "Plan", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.tpl.caseName(), QLatin1String(c.caseName));
        EXPECT_EQ(c.tpl.rawValue(), QLatin1String(c.title));
        EXPECT_EQ(c.tpl.symbol(), QLatin1String(c.symbol));
        EXPECT_EQ(c.tpl.category(), QLatin1String(c.category));
        EXPECT_EQ(c.tpl.order(), c.order);
    }
    EXPECT_EQ(T(T::ModelBrief).tagline(), "Brief one 3D asset: refs, size, materials, files");
}

TEST(CanvasTemplate, TitleTurnsBackIntoTheTemplateOnlyWhenExact)
{
    for (const CanvasTemplate tpl : T::allCases())
        EXPECT_EQ(T::fromRawValue(tpl.rawValue()), tpl);
    EXPECT_EQ(T::fromRawValue("Mood Board"), T(T::MoodBoard));
    // Near misses in case or outer spaces, the empty string and the case name must give no
    // template rather than a best guess.
    for (const char *title : {"mood board", "Mood Board ", " Mood Board", "", "moodBoard"})
        EXPECT_FALSE(T::fromRawValue(QString::fromLatin1(title)).has_value()) << title;
}

TEST(CanvasTemplate, DeclarationAndCatalogueOrder)
{
    const QList<CanvasTemplate> all = T::allCases();
    ASSERT_EQ(all.size(), 16);
    EXPECT_EQ(all.first(), T(T::WebsiteMood));
    // The catalogue below ends with Lighting Study instead, so the two lists cannot be exchanged.
    EXPECT_EQ(all.last(), T(T::UserJourney));
    EXPECT_EQ(titles(T::catalogue()),
        QStringList({"Website Mood Board", "Mood Board", "Font Pairings", "Compare Options", "Project Board",
            "Sprint Planning", "User Journey", "Storyboard", "Brainstorm", "Team Roles", "Retrospective",
            "Site Map", "System Architecture", "Request Flow", "3D Model Brief", "Lighting Study"}));
}

TEST(CanvasTemplate, EqualTemplatesFindTheSameKey)
{
    QHash<CanvasTemplate, int> table;
    for (const CanvasTemplate tpl : T::allCases())
        table.insert(tpl, tpl.order());
    EXPECT_EQ(table.size(), 16);
    // The key is a separately made template, so the lookup works only if equality and hash agree;
    // a miss would give 0, not 5.
    EXPECT_EQ(table.value(*T::fromRawValue("Lighting Study")), 5);
    EXPECT_NE(T(T::Retrospective), T(T::UserJourney));
    EXPECT_EQ(qHash(T(T::Brainstorm), 7), qHash(QStringLiteral("Brainstorm"), 7));
}

TEST(ContentSummary, CountsEachKindByEveryRuleItMeets)
{
    CanvasItem sketchNote;
    sketchNote.text = QString();
    sketchNote.color = "stone";
    sketchNote.marks = QList<NoteMark> {NoteMark {}};
    CanvasItem frame;
    frame.kind = "frame";
    CanvasItem emptyMarks = sketchNote;
    // The list is set but holds no marks, which must not count as a sketch.
    emptyMarks.marks = QList<NoteMark> {};

    EXPECT_EQ(contentSummary({}), QString());
    // One item can add to two counts: the note with a mark is both the note and the sketch.
    EXPECT_EQ(contentSummary({sketchNote}), QStringLiteral("1 note \u00B7 1 sketch"));
    EXPECT_EQ(contentSummary({frame, frame, emptyMarks}), QStringLiteral("2 dorels \u00B7 1 note"));
}
