/*
 * Builds each sample board and compares it with tables written by hand: one row for each board
 * with its counts and summary, and one for each arrow with the items it joins. Other tests check
 * rules that hold on every board, such as which fields a kind may set and that frames come before
 * what lies on them. Each build makes new ids, so whole boards are compared only after
 * comparable() has put positions in place of ids. Rows in the tables and messages count from 1,
 * while lists of items are indexed from 0.
 */
#include "canvas/model/canvas_item.h"
#include "canvas/templates/canvas_template.h"
#include "canvas/templates/template_board.h"

#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using T = CanvasTemplate;

// What one board must hold. The five kinds do not overlap, so their counts add up to items:
// Website Mood has 10 + 9 + 5 + 5 + 0 = 29. Plain arrows are also counted among the arrows, and
// highlighter marks among the marks.
struct Board
{
    CanvasTemplate tpl;
    int items, textBoxes, notes, frames, pictures, arrows, plainArrows, marks, highlighterMarks;
    const char *summary;
};

// A kind with no items is left out of the summary, and a count of 1 takes the singular. The sketch
// count is for notes with marks, not for the marks: Mood Board has 16 marks and 1 sketch.
const Board boards[] = {
    {T::WebsiteMood, 29, 10, 9, 5, 5, 0, 0, 15, 1,
        "5 dorels · 9 notes · 5 photos · 10 text boxes · 1 sketch"},
    {T::MoodBoard, 12, 2, 4, 0, 6, 0, 0, 16, 0, "4 notes · 6 photos · 2 text boxes · 1 sketch"},
    {T::FontPairings, 19, 11, 4, 3, 0, 1, 0, 0, 0, "3 dorels · 4 notes · 11 text boxes · 1 link"},
    {T::SiteMap, 26, 2, 13, 0, 0, 11, 0, 0, 0, "13 notes · 2 text boxes · 11 links"},
    {T::Compare, 18, 4, 7, 3, 3, 1, 0, 0, 0, "3 dorels · 7 notes · 3 photos · 4 text boxes · 1 link"},
    {T::Storyboard, 34, 20, 4, 5, 4, 1, 0, 20, 1,
        "5 dorels · 4 notes · 4 photos · 20 text boxes · 1 sketch · 1 link"},
    {T::ProjectBoard, 26, 4, 15, 3, 1, 3, 0, 0, 0, "3 dorels · 15 notes · 1 photo · 4 text boxes · 3 links"},
    {T::Brainstorm, 24, 5, 14, 0, 2, 3, 0, 13, 0, "14 notes · 2 photos · 5 text boxes · 1 sketch · 3 links"},
    {T::TeamRoles, 36, 14, 14, 5, 0, 3, 0, 0, 0, "5 dorels · 14 notes · 14 text boxes · 3 links"},
    {T::SprintPlanning, 22, 4, 15, 2, 0, 1, 0, 0, 0, "2 dorels · 15 notes · 4 text boxes · 1 link"},
    {T::SystemArchitecture, 36, 9, 13, 2, 0, 12, 0, 0, 0, "2 dorels · 13 notes · 9 text boxes · 12 links"},
    {T::RequestFlow, 27, 11, 9, 0, 0, 7, 0, 0, 0, "9 notes · 11 text boxes · 7 links"},
    {T::ModelBrief, 33, 13, 10, 5, 4, 1, 0, 13, 1,
        "5 dorels · 10 notes · 4 photos · 13 text boxes · 1 sketch · 1 link"},
    {T::LightingStudy, 31, 16, 5, 1, 5, 4, 4, 18, 1,
        "1 dorel · 5 notes · 5 photos · 16 text boxes · 1 sketch · 4 links"},
    {T::Retrospective, 28, 6, 15, 5, 1, 1, 0, 0, 0, "5 dorels · 15 notes · 1 photo · 6 text boxes · 1 link"},
    {T::UserJourney, 32, 11, 12, 2, 1, 6, 4, 0, 0, "2 dorels · 12 notes · 1 photo · 11 text boxes · 6 links"},
};

// Every arrow of the sample boards, as laid out: its row, the rows it joins and its box at anchor (0, 0).
struct Arrow
{
    CanvasTemplate tpl;
    int row, from, to;
    // The box spans both joined items and says nothing of the direction. In Request Flow, row 24
    // runs leftwards from row 12, which lies right of x 400, to row 14, which ends by x 360, yet
    // its box starts at 60 and is 640 wide.
    double x, y, width, height;
    bool plain;
};

// On the boards that have arrows they are the last rows, so an item added before them shifts the
// row numbers here, and from and to as well where it comes before the joined items.
const Arrow arrows[] = {
    {T::FontPairings, 19, 18, 12, -196, 104, 392, 262, false},
    {T::Compare, 18, 17, 10, -176, 246, 316, 268, false},
    {T::ProjectBoard, 24, 5, 6, -690, -254, 660, 110, false},
    {T::ProjectBoard, 25, 6, 7, -330, -254, 660, 110, false},
    {T::ProjectBoard, 26, 7, 8, 30, -254, 660, 110, false},
    {T::SprintPlanning, 22, 6, 13, -700, 124, 836, 96, false},
    {T::UserJourney, 27, 9, 13, -406, -290, 424, 194, true},
    {T::UserJourney, 28, 13, 17, -170, -290, 424, 364, true},
    {T::UserJourney, 29, 17, 21, 66, -120, 424, 194, true},
    {T::UserJourney, 30, 21, 25, 302, -290, 424, 274, true},
    {T::UserJourney, 31, 17, 18, 66, -30, 188, 374, false},
    {T::UserJourney, 32, 21, 22, 302, -120, 188, 464, false},
    {T::Storyboard, 34, 7, 23, -679, 49, 860, 294, false},
    {T::Brainstorm, 22, 10, 19, -700, 85, 440, 330, false},
    {T::Brainstorm, 23, 14, 20, -220, 85, 440, 330, false},
    {T::Brainstorm, 24, 18, 21, 260, 85, 440, 330, false},
    {T::TeamRoles, 34, 7, 13, -676, -120, 638, 116, false},
    {T::TeamRoles, 35, 13, 19, -319, -120, 638, 116, false},
    {T::TeamRoles, 36, 19, 25, 38, -120, 638, 116, false},
    {T::Retrospective, 28, 11, 25, -726, 122, 1002, 132, false},
    {T::SiteMap, 16, 3, 4, -500, -330, 610, 340, false},
    {T::SiteMap, 17, 3, 5, -240, -330, 350, 340, false},
    {T::SiteMap, 18, 3, 6, -110, -330, 350, 340, false},
    {T::SiteMap, 19, 3, 7, -110, -330, 610, 340, false},
    {T::SiteMap, 20, 4, 8, -500, -110, 220, 340, false},
    {T::SiteMap, 21, 5, 9, -240, -110, 220, 340, false},
    {T::SiteMap, 22, 6, 10, 20, -110, 220, 340, false},
    {T::SiteMap, 23, 7, 11, 280, -110, 220, 340, false},
    {T::SiteMap, 24, 8, 12, -500, 110, 220, 340, false},
    {T::SiteMap, 25, 12, 13, -500, 330, 480, 120, false},
    {T::SiteMap, 26, 13, 14, -240, 330, 480, 120, false},
    {T::SystemArchitecture, 25, 3, 5, -700, -290, 600, 110, false},
    {T::SystemArchitecture, 26, 3, 6, -700, -290, 600, 251, false},
    {T::SystemArchitecture, 27, 4, 6, -700, -149, 600, 110, false},
    {T::SystemArchitecture, 28, 6, 8, -360, -250, 616, 211, false},
    {T::SystemArchitecture, 29, 6, 9, -360, -149, 616, 110, false},
    {T::SystemArchitecture, 30, 6, 10, -360, -149, 616, 211, false},
    {T::SystemArchitecture, 31, 8, 12, 4, -250, 672, 96, false},
    {T::SystemArchitecture, 32, 9, 13, 4, -142, 672, 96, false},
    {T::SystemArchitecture, 33, 10, 14, 4, -34, 672, 96, false},
    {T::SystemArchitecture, 34, 10, 15, 4, -34, 252, 280, false},
    {T::SystemArchitecture, 35, 14, 16, 424, -34, 252, 280, false},
    {T::SystemArchitecture, 36, 16, 17, 424, 150, 252, 232, false},
    {T::RequestFlow, 21, 6, 8, -280, -280, 640, 150, false},
    {T::RequestFlow, 22, 8, 10, 60, -280, 640, 150, false},
    {T::RequestFlow, 23, 10, 12, 400, -280, 300, 424, false},
    {T::RequestFlow, 24, 12, 14, 60, -6, 640, 150, false},
    {T::RequestFlow, 25, 14, 16, -280, -6, 640, 150, false},
    {T::RequestFlow, 26, 12, 18, 400, -6, 300, 340, false},
    {T::RequestFlow, 27, 14, 19, 60, -6, 300, 340, false},
    {T::ModelBrief, 33, 9, 8, 250, -375, 426, 300, false},
    {T::LightingStudy, 28, 7, 3, -750, -190, 1060, 349, true},
    {T::LightingStudy, 29, 11, 3, -310, -190, 1060, 349, true},
    {T::LightingStudy, 30, 15, 3, -750, -190, 1060, 349, true},
    {T::LightingStudy, 31, 19, 3, -310, -190, 1060, 349, true},
};

bool isTextBox(const CanvasItem &item)
{
    // An unset fill compares unequal to any value, so items without a fill are not text boxes.
    return item.fill == QLatin1String("clear");
}

// The item with every id replaced by its position, so two builds can be compared whole.
CanvasItem withoutIds(CanvasItem item, const QHash<QUuid, int> &positions)
{
    // Writes a position as the first eight digits of an id: 12 becomes
    // {00000012-0000-0000-0000-000000000000}.
    const auto position = [&](const QUuid &id) {
        return QUuid::fromString(QStringLiteral("{%1-0000-0000-0000-000000000000}")
                                     .arg(positions.value(id), 8, 10, QLatin1Char('0')));
    };
    item.id = position(item.id);
    // An end that is unset must stay so, both because it has no id to read and because the
    // comparison should still see it as unset.
    if (item.from)
        item.from = position(*item.from);
    if (item.to)
        item.to = position(*item.to);
    return item;
}

QList<CanvasItem> comparable(const QList<CanvasItem> &items)
{
    // All positions are gathered before the first id is replaced, because an arrow may name an
    // item anywhere in the list.
    QHash<QUuid, int> positions;
    for (int i = 0; i < items.size(); ++i)
        positions.insert(items[i].id, i);
    QList<CanvasItem> result;
    for (const CanvasItem &item : items)
        result.append(withoutIds(item, positions));
    return result;
}

} // namespace

TEST(TemplateBuilder, EveryBoardHoldsItsKindsAndSummary)
{
    // Sixteen is also the size of allCases(), so with one row for each template no board goes
    // unchecked.
    ASSERT_EQ(std::size(boards), size_t(16));
    int allArrows = 0, allMarks = 0;
    for (const Board &board : boards) {
        SCOPED_TRACE(board.tpl.rawValue().toStdString());
        const QList<CanvasItem> items = board.tpl.items(QPointF(0, 0));
        // Here arrows is a count and hides the table of the same name.
        int textBoxes = 0, notes = 0, frames = 0, pictures = 0, arrows = 0, plain = 0, marks = 0,
            highlighted = 0;
        for (const CanvasItem &item : items) {
            textBoxes += isTextBox(item);
            notes += item.isNote();
            frames += item.isFrame();
            pictures += item.imageName.has_value();
            arrows += item.isArrow();
            plain += item.plain.value_or(false);
            for (const NoteMark &mark : item.marks.value_or(QList<NoteMark>())) {
                ++marks;
                highlighted += mark.highlighter.value_or(false);
            }
        }
        EXPECT_EQ(items.size(), board.items);
        EXPECT_EQ(textBoxes, board.textBoxes);
        EXPECT_EQ(notes, board.notes);
        EXPECT_EQ(frames, board.frames);
        EXPECT_EQ(pictures, board.pictures);
        EXPECT_EQ(arrows, board.arrows);
        EXPECT_EQ(plain, board.plainArrows);
        EXPECT_EQ(marks, board.marks);
        EXPECT_EQ(highlighted, board.highlighterMarks);
        EXPECT_EQ(board.tpl.contentSummary(), QString::fromUtf8(board.summary));
        allArrows += arrows;
        allMarks += marks;
    }
    // The totals guard the table itself: a board changed together with its row could pass the
    // checks above but not these.
    EXPECT_EQ(allArrows, 55);
    EXPECT_EQ(allMarks, 95);
}

TEST(TemplateBuilder, ArrowsJoinTheListedRowsWithTheirUnitedBoxes)
{
    QHash<CanvasTemplate, int> perBoard;
    for (const Arrow &a : arrows) {
        SCOPED_TRACE(QStringLiteral("%1 row %2").arg(a.tpl.rawValue()).arg(a.row).toStdString());
        ++perBoard[a.tpl];
        const QList<CanvasItem> items = a.tpl.items(QPointF(0, 0));
        ASSERT_LE(a.row, items.size());
        const CanvasItem &arrow = items[a.row - 1];
        ASSERT_TRUE(arrow.isArrow());
        EXPECT_EQ(arrow.from, items[a.from - 1].id);
        EXPECT_EQ(arrow.to, items[a.to - 1].id);
        EXPECT_EQ(arrow.rect(), QRectF(a.x, a.y, a.width, a.height));
        // An ordinary arrow leaves plain unset; a stored false would fail here.
        EXPECT_EQ(arrow.plain, a.plain ? std::optional<bool>(true) : std::nullopt);
        EXPECT_FALSE(arrow.text || arrow.color || arrow.fill || arrow.title);
    }
    // Finds an arrow that a board has but the table above lacks. A board without arrows has no
    // entry in perBoard, and value() gives 0 for it.
    for (const Board &board : boards)
        EXPECT_EQ(perBoard.value(board.tpl), board.arrows) << board.tpl.rawValue().toStdString();
}

TEST(TemplateBuilder, BuiltItemsAreValidAndSetOnlyTheirKindsFields)
{
    for (const CanvasTemplate tpl : T::allCases()) {
        SCOPED_TRACE(tpl.rawValue().toStdString());
        const QList<CanvasItem> items = tpl.items(QPointF(0, 0));
        QSet<QUuid> ids;
        for (const CanvasItem &item : items) {
            ids.insert(item.id);
            // A bundle name must never pass for a file of the canvas's folder.
            const bool named = item.imageName.has_value();
            EXPECT_TRUE(named ? item.imageName->startsWith("tpl-") && !isValidPictureName(*item.imageName)
                              : item.isValid());
            // Fields that no template sets. A template that starts to use one needs it taken off
            // this list.
            EXPECT_FALSE(item.sourceID || item.ratio || item.quarterTurns || item.flipH || item.flipV
                || item.crop || item.strokes || item.highlighter || item.stroke || item.style || item.group
                || item.url || item.linkTitle || item.linkImage);
            // Either unset or true: an unset optional differs from one that holds false.
            EXPECT_NE(item.bold, std::optional<bool>(false));
            EXPECT_NE(item.italic, std::optional<bool>(false));
            if (item.isNote()) {
                EXPECT_TRUE(item.title.has_value());
                EXPECT_FALSE(
                    item.font || item.fontSize || item.bold || item.italic || item.textColor || item.align);
                // A note's fill is unset or solid; clear would make it a text box.
                EXPECT_TRUE(!item.fill || item.fill == QLatin1String("solid"));
            }
            if (isTextBox(item)) {
                // The system font is stored as an unset font, never by name.
                EXPECT_TRUE(
                    item.fontSize && !item.color && !item.title && item.font != QLatin1String("system"));
            }
            if (item.isFrame()) {
                EXPECT_TRUE(item.text && !item.title && !item.color && !item.fill);
            }
            // No marks means an unset field, never an empty list.
            if (item.marks) {
                EXPECT_FALSE(item.marks->isEmpty());
            }
        }
        EXPECT_EQ(ids.size(), items.size());
    }
}

TEST(TemplateBuilder, FramesComeBeforeWhatLiesOnThem)
{
    for (const CanvasTemplate tpl : T::allCases()) {
        const QList<CanvasItem> items = tpl.items(QPointF(0, 0));
        for (int i = 0; i < items.size(); ++i) {
            if (!items[i].isFrame())
                continue;
            // Looks only at the rows before the frame. An item counts as lying on it when its
            // whole box is inside, so one that juts over the edge is not checked; arrows and
            // nested frames may come earlier.
            for (int j = 0; j < i; ++j) {
                const bool inside = items[i].rect().contains(items[j].rect());
                EXPECT_FALSE(inside && !items[j].isArrow() && !items[j].isFrame())
                    << tpl.rawValue().toStdString() << " row " << j + 1 << " lies on the later frame "
                    << i + 1;
            }
        }
    }
}

TEST(TemplateBuilder, MarksStayInsideTheNoteWithFourDecimals)
{
    for (const CanvasTemplate tpl : T::allCases()) {
        for (const CanvasItem &item : tpl.items(QPointF(0, 0))) {
            for (const NoteMark &mark : item.marks.value_or(QList<NoteMark>())) {
                EXPECT_TRUE(item.isNote());
                // Six values are three pairs, and the count must be even so that no coordinate is
                // left without its partner.
                EXPECT_GE(mark.points.size(), 6);
                EXPECT_EQ(mark.points.size() % 2, 0);
                for (const double value : mark.points) {
                    EXPECT_TRUE(value >= 0 && value <= 1) << tpl.rawValue().toStdString() << " " << value;
                    // Rounding to four decimals must change nothing: 0.1234 stays as it is, while
                    // 0.12341 would come back as 0.1234 and differ.
                    EXPECT_EQ(std::round(value * 10000) / 10000, value);
                }
            }
        }
    }
}

TEST(TemplateBuilder, TwoBuildsDifferOnlyInIds)
{
    for (const CanvasTemplate tpl : T::allCases()) {
        const QList<CanvasItem> first = tpl.items(QPointF(12, -7));
        const QList<CanvasItem> second = tpl.items(QPointF(12, -7));
        QSet<QUuid> ids;
        for (const CanvasItem &item : first + second)
            ids.insert(item.id);
        // Twice the size shows that no id is shared, within a build or between the two.
        EXPECT_EQ(ids.size(), first.size() * 2) << tpl.rawValue().toStdString();
        // With ids turned into positions, this still compares which items each arrow joins.
        EXPECT_EQ(comparable(first), comparable(second)) << tpl.rawValue().toStdString();
    }
}

TEST(TemplateBuilder, MovingTheAnchorMovesEveryItemAlike)
{
    for (const CanvasTemplate tpl : T::allCases()) {
        const QList<CanvasItem> atOrigin = comparable(tpl.items(QPointF(0, 0)));
        QList<CanvasItem> moved = comparable(tpl.items(QPointF(100, 50)));
        // Undoes the move, so that whole items can be compared and not just their corners.
        for (CanvasItem &item : moved) {
            item.x -= 100;
            item.y -= 50;
        }
        EXPECT_EQ(atOrigin, moved) << tpl.rawValue().toStdString();
    }
}

TEST(TemplateBuilder, BuildsOnSeveralThreadsAtOnce)
{
    // Previews are built off the main thread while the gallery builds summaries.
    QList<CanvasTemplate> many;
    // Eight rounds of 16 templates make 128 summaries, so the same template can be in work on
    // several threads at the same time.
    for (int round = 0; round < 8; ++round)
        many.append(T::allCases());
    // Waits for all results and keeps them in the order of the input, so summaries[i] belongs to
    // many[i].
    const QList<QString> summaries
        = QtConcurrent::blockingMapped(many, [](CanvasTemplate tpl) { return tpl.contentSummary(); });
    for (int i = 0; i < many.size(); ++i)
        EXPECT_EQ(summaries[i], many[i].contentSummary());
}

TEST(TemplateBuilder, FirstItemsSitWhereTheLayoutsPutThem)
{
    const CanvasItem compare = T(T::Compare).items(QPointF(0, 0)).first();
    EXPECT_EQ(compare.rect(), QRectF(-630, -480, 900, 60));
    EXPECT_EQ(compare.text, "Which chair for the reading corner?");
    EXPECT_FALSE(compare.font.has_value());
    EXPECT_EQ(compare.bold, true);

    const QList<CanvasItem> retro = T(T::Retrospective).items(QPointF(0, 0));
    EXPECT_EQ(retro[0].rect(), QRectF(-300, -450, 600, 32));
    EXPECT_EQ(retro[0].font, "mono");
    EXPECT_EQ(retro[0].fontSize, 13);
    EXPECT_EQ(retro[0].textColor, "#8A8A8E");
    EXPECT_EQ(retro[0].align, "center");
    // The line above ends at -450 + 32 = -418, so this one begins 4 further down.
    EXPECT_EQ(retro[1].rect(), QRectF(-300, -414, 600, 86));
    EXPECT_EQ(retro[1].font, "Baskerville");
    EXPECT_EQ(retro[1].italic, true);
    EXPECT_FALSE(retro[1].bold.has_value());

    const CanvasItem siteMap = T(T::SiteMap).items(QPointF(0, 0)).first();
    EXPECT_EQ(siteMap.rect(), QRectF(-500, -330, 360, 60));
    EXPECT_EQ(siteMap.text, "Site map");
}

TEST(TemplateBuilder, TextFactoryStoresOnlyWhatIsSet)
{
    // The last two arguments are added to the position: -10 + 1 = -9 and 20 + 2 = 22. The font
    // name system, the false flags and the missing colour and alignment all leave their fields
    // unset.
    const CanvasItem plain = makeTemplateText(
        "a", -10, 20, 30, 40, "system", 18, false, false, std::nullopt, std::nullopt, 1, 2);
    EXPECT_EQ(plain.rect(), QRectF(-9, 22, 30, 40));
    EXPECT_EQ(plain.fill, "clear");
    EXPECT_EQ(plain.fontSize, 18);
    EXPECT_FALSE(plain.font || plain.bold || plain.italic || plain.textColor || plain.align || plain.kind);

    // Only the exact name system is dropped; a name that merely begins with it is stored.
    const CanvasItem styled = makeTemplateText(
        "b", 0, 0, 10, 10, "Systemic", 12, true, true, QString("#D08A5B"), QString("right"), 0, 0);
    EXPECT_EQ(styled.font, "Systemic");
    EXPECT_EQ(styled.bold, true);
    EXPECT_EQ(styled.italic, true);
    EXPECT_EQ(styled.textColor, "#D08A5B");
    EXPECT_EQ(styled.align, "right");
}

TEST(TemplateBuilder, TextsKeepTheirExactCharacters)
{
    // Rows count from 1 here. The text is copied out, since the list it comes from is gone when
    // the call returns.
    const auto textAt
        = [](CanvasTemplate tpl, int row) { return *tpl.items(QPointF(0, 0)).at(row - 1).text; };
    EXPECT_EQ(textAt(T::WebsiteMood, 5), "honest   calm   tactile");
    EXPECT_EQ(textAt(T::Storyboard, 4), "RUNTIME 0:30   SHOTS 4   16:9");
    EXPECT_EQ(textAt(T::Storyboard, 15), "\"It starts before the sun does.\"");
    EXPECT_EQ(textAt(T::RequestFlow, 2), "What happens\nwhen someone\nclicks Buy");
    // at(20) counts from 0, so this is row 21; the two spaces in the title are part of it.
    EXPECT_EQ(*T(T::ModelBrief).items(QPointF(0, 0)).at(20).title, "LOD0  12k");
    EXPECT_EQ(*T(T::SprintPlanning).items(QPointF(0, 0)).at(20).title, "Accounts  8");
    // The text is set but empty; an unset one could not be read here.
    EXPECT_EQ(textAt(T::MoodBoard, 10), QString());
}

TEST(TemplateBuilder, EachMembersInitialIsTheFirstLetterOfTheirName)
{
    const QList<CanvasItem> roles = T(T::TeamRoles).items(QPointF(0, 0));
    QSet<QString> names;
    for (int column = 0; column < 4; ++column) {
        // Each member takes up six rows, so the initials are at indices 3, 9, 15 and 21, each
        // followed by its name.
        const CanvasItem &initial = roles[3 + 6 * column];
        const CanvasItem &name = roles[4 + 6 * column];
        EXPECT_EQ(initial.text, name.text->left(1));
        EXPECT_EQ(initial.fontSize, 96);
        names.insert(*name.text);
    }
    EXPECT_EQ(names.size(), 4);
    // The developer named in Team Roles is the one the other boards name.
    const QString developer = *roles[16].text;
    // Index 16 is 4 + 6 * 2, the name in the third column. The full stop keeps a longer name that
    // begins the same way from passing.
    EXPECT_TRUE(T(T::SprintPlanning).items(QPointF(0, 0)).at(9).text->startsWith(developer + "."));
    EXPECT_TRUE(T(T::Retrospective).items(QPointF(0, 0)).at(21).text->contains(developer));
}
