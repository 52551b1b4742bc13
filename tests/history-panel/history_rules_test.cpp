/*
 * Feeds small hand-built clips and fixed timestamps to the panel's rule functions and compares the
 * exact strings, flags and numbers that come back. The tests open no panel, so a case depends on
 * its inputs alone; the subtitle test also needs real files and makes them in a temporary folder.
 * Many tests are tables: a list of inputs with expected results, and a loop that checks each pair,
 * often printing the input that failed. Two helpers build most clips, one varying the text and the
 * other the kind and pin state.
 */
#include "history-panel/clip_row_rules.h"
#include "history-panel/history_view_rules.h"
#include "history-panel/panel_test_support.h"
#include "history-panel/relative_date.h"
#include "history/pin_palette.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace PanelTest;

namespace {

// Replaces only the text of the shared text clip, so a difference between two table rows can come
// from the text alone.
ClipItem withText(const QString &text)
{
    ClipItem item = textItem(QStringLiteral("t"));
    item.text = text;
    return item;
}

ClipItem ofKind(ClipKind kind, bool pinned = false)
{
    ClipItem item = textItem(QStringLiteral("k"));
    item.kind = kind;
    // The clip starts out as a text clip, so an image has to lose its text here. A file clip keeps
    // its text, because that is where its paths are held.
    if (kind == ClipKind::Image)
        item.text.reset();
    item.pinned = pinned;
    return item;
}

} // namespace

TEST(ClipRowRules, kindSymbolAndTests)
{
    struct Case
    {
        QString text;
        QString symbol;
        bool command;
        bool link;
    };
    // Leading spaces or a tab do not hide a command, but a leading line break does, and case
    // matters: "Git status" is plain text. A link needs a lower-case scheme and no space within
    // its line, while a second line after it does no harm.
    const QList<Case> cases {
        {QStringLiteral("  git status"), QStringLiteral("terminal"), true, false},
        {QStringLiteral("\n  git status"), QStringLiteral("text.alignleft"), false, false},
        {QStringLiteral("\tsudo rm"), QStringLiteral("terminal"), true, false},
        {QStringLiteral("Git status"), QStringLiteral("text.alignleft"), false, false},
        {QStringLiteral("{\"a\": 1}"), QStringLiteral("terminal"), true, false},
        {QStringLiteral("https://example.org/a"), QStringLiteral("link"), false, true},
        {QStringLiteral("  http://example.org\n"), QStringLiteral("link"), false, true},
        {QStringLiteral("https://example.org/a b"), QStringLiteral("text.alignleft"), false, false},
        {QStringLiteral("HTTPS://example.org"), QStringLiteral("text.alignleft"), false, false},
        {QStringLiteral("https://example.org\nmore-text"), QStringLiteral("link"), false, true},
        {QStringLiteral("plain words"), QStringLiteral("text.alignleft"), false, false},
    };
    for (const Case &c : cases) {
        const ClipItem item = withText(c.text);
        EXPECT_EQ(kindSymbol(item), c.symbol) << c.text.toStdString();
        EXPECT_EQ(looksLikeCommand(item), c.command) << c.text.toStdString();
        EXPECT_EQ(looksLikeLink(item), c.link) << c.text.toStdString();
    }
    // An empty string would still count as a text that is present. The reset empties the optional
    // itself, and the symbol must then fall back to plain text.
    ClipItem noText = withText({});
    noText.text.reset();
    EXPECT_EQ(kindSymbol(noText), QStringLiteral("text.alignleft"));
    // The kind is decided before the content: in a text clip these words would pass as a command.
    ClipItem file = withText(QStringLiteral("git push"));
    file.kind = ClipKind::File;
    EXPECT_EQ(kindSymbol(file), QStringLiteral("doc"));
    EXPECT_FALSE(looksLikeCommand(file));
}

TEST(ClipRowRules, titleFoldsLineBreaks)
{
    // A run of breaks becomes one space, and so does the pair \r\n. The third literal is split
    // after \x0b and \x0c because a hex escape swallows the hex digits that follow it, and e and f
    // are such digits.
    const QList<QPair<QString, QString>> cases {
        {QStringLiteral("one\n\ntwo\nthree"), QStringLiteral("one two three")},
        {QStringLiteral("a\r\nb"), QStringLiteral("a b")},
        {QStringLiteral("a\u2028b\u2029c\u0085d\x0b"
                        "e\x0c"
                        "f"),
            QStringLiteral("a b c d e f")},
        {QStringLiteral("single"), QStringLiteral("single")},
    };
    for (const auto &[text, title] : cases)
        EXPECT_EQ(rowTitle(withText(text)), title);
}

TEST(ClipRowRules, subtitle)
{
    const Timestamp now {1'000'000};
    ClipItem item = withText(QStringLiteral("x"));
    // 300 seconds before now gives "5 minutes ago". With no source app the time stands alone,
    // without the dot that separates the two parts.
    item.date = now.adding(-300);
    EXPECT_EQ(rowSubtitle(item, now), QStringLiteral("5 minutes ago"));
    item.sourceApp = QStringLiteral("Editor");
    EXPECT_EQ(rowSubtitle(item, now), QStringLiteral("Editor · 5 minutes ago"));

    QTemporaryDir dir;
    const QString present = dir.filePath(QStringLiteral("present.txt"));
    // Opening for writing creates the file, and the temporary QFile closes it again at the end of
    // the statement. An empty file is enough, since the subtitle depends on the path existing.
    QFile(present).open(QIODevice::WriteOnly);
    ClipItem file = item;
    file.kind = ClipKind::File;
    file.text = present;
    EXPECT_EQ(rowSubtitle(file, now), QStringLiteral("Editor · 5 minutes ago"));
    // Paths are separated by line breaks, and one missing path is enough: the warning takes the
    // place of the app name although the first file is still there.
    file.text = present + QLatin1Char('\n') + dir.filePath(QStringLiteral("gone"));
    EXPECT_EQ(rowSubtitle(file, now), QStringLiteral("Moved or deleted · 5 minutes ago"));
}

TEST(RelativeDate, namedDaysAndFullUnits)
{
    const Timestamp now {1'000'000};
    const double day = 86400;
    // The largest unit that fits is used and the remainder dropped: 15 days is 2 weeks and 100
    // days is 3 months. A single day, week, month or year gets a name such as "yesterday", while a
    // single second or minute keeps its number. Half a second still counts as now.
    const QList<QPair<double, QString>> cases {
        {0, QStringLiteral("now")},
        {-0.5, QStringLiteral("now")},
        {-1, QStringLiteral("1 second ago")},
        {-45, QStringLiteral("45 seconds ago")},
        {-60, QStringLiteral("1 minute ago")},
        {-7200, QStringLiteral("2 hours ago")},
        {-day, QStringLiteral("yesterday")},
        {-3 * day, QStringLiteral("3 days ago")},
        {-7 * day, QStringLiteral("last week")},
        {-15 * day, QStringLiteral("2 weeks ago")},
        {-40 * day, QStringLiteral("last month")},
        {-100 * day, QStringLiteral("3 months ago")},
        {-400 * day, QStringLiteral("last year")},
        {-800 * day, QStringLiteral("2 years ago")},
        {120, QStringLiteral("in 2 minutes")},
        {day, QStringLiteral("tomorrow")},
    };
    for (const auto &[offset, text] : cases)
        EXPECT_EQ(relativeDateText(now.adding(offset), now), text) << offset;
}

TEST(ClipRowRules, accessibilityLabelAndBadge)
{
    ClipItem picture = ofKind(ClipKind::Image, true);
    picture.sourceApp = QStringLiteral("Viewer");
    picture.label = QStringLiteral("Logo");
    // The label "Logo" shows up neither in the spoken name nor as a badge; an image is announced
    // by its kind, source and pin state.
    EXPECT_EQ(rowAccessibilityLabel(picture), QStringLiteral("Image, from Viewer, pinned"));
    EXPECT_FALSE(showsPinBadge(picture));

    ClipItem text = withText(QStringLiteral("hello"));
    EXPECT_EQ(rowAccessibilityLabel(text), QStringLiteral("hello"));
    text.label = QStringLiteral("Greeting");
    // A label alone gives no badge. The clip must be pinned as well, which the next two lines
    // show.
    EXPECT_FALSE(showsPinBadge(text));
    text.pinned = true;
    EXPECT_TRUE(showsPinBadge(text));
    ClipItem file = ofKind(ClipKind::File, true);
    file.label = QStringLiteral("Docs");
    EXPECT_TRUE(showsPinBadge(file));
}

TEST(ClipRowRules, tileTable)
{
    struct Case
    {
        ClipKind kind;
        bool pinned;
        bool selected;
        bool copied;
        // symbol:visible per tile, in order
        QStringList tiles;
    };
    // Hidden tiles are still listed, so "pin:0" is present but not shown. A pinned row keeps
    // pin.fill visible without being selected. The checkmark needs copied and selected together;
    // copied alone leaves doc.on.doc in place. The pencil appears for pinned text, not for a
    // pinned image or file, and sidebar.left appears for images.
    const QList<Case> cases {
        {ClipKind::Text, false, false, false, {"doc.on.doc:0", "pin:0"}},
        {ClipKind::Text, false, true, false, {"doc.on.doc:1", "pin:1"}},
        {ClipKind::Text, false, false, true, {"doc.on.doc:0", "pin:0"}},
        {ClipKind::Text, false, true, true, {"checkmark:1", "pin:1"}},
        {ClipKind::Text, true, false, false, {"doc.on.doc:0", "pencil:0", "pin.fill:1"}},
        {ClipKind::Text, true, true, false, {"doc.on.doc:1", "pencil:1", "pin.fill:1"}},
        {ClipKind::Image, false, true, false, {"doc.on.doc:1", "sidebar.left:1", "pin:1"}},
        {ClipKind::Image, true, false, false, {"doc.on.doc:0", "sidebar.left:0", "pin.fill:1"}},
        {ClipKind::File, true, true, false, {"doc.on.doc:1", "pin.fill:1"}},
    };
    for (const Case &c : cases) {
        QStringList got;
        for (const RowTileLook &tile : rowTiles(ofKind(c.kind, c.pinned), c.selected, c.copied))
            got.append(tile.symbol + (tile.visible ? QStringLiteral(":1") : QStringLiteral(":0")));
        EXPECT_EQ(got, c.tiles) << int(c.kind) << c.pinned << c.selected << c.copied;
        // A pinned row takes input even when unselected, which matches its pin.fill tile being
        // visible then.
        EXPECT_EQ(rowTilesTakeInput(ofKind(c.kind, c.pinned), c.selected), c.pinned || c.selected);
    }
    // Without selection the help text already says "Copied", although the symbol stays doc.on.doc
    // and the tile is not primary.
    const QList<RowTileLook> copied = rowTiles(ofKind(ClipKind::Text), false, true);
    EXPECT_EQ(copied[0].help, QStringLiteral("Copied"));
    EXPECT_FALSE(copied[0].primary);
    EXPECT_TRUE(rowTiles(ofKind(ClipKind::Text), true, true)[0].primary);
    const QList<RowTileLook> pinned = rowTiles(ofKind(ClipKind::Text, true), false, false);
    EXPECT_TRUE(pinned.last().accent);
    EXPECT_EQ(pinned.last().help, QStringLiteral("Unpin"));
    EXPECT_EQ(pinned[1].help, QStringLiteral("Edit"));
}

TEST(ClipRowRules, frameStyles)
{
    // The four calls cover each combination of the two flags; the last number becomes 2 only when
    // both are set. The outer parentheses keep the macro from splitting its arguments at the
    // commas inside the braces.
    EXPECT_EQ(rowFrameStyle(false, false), (RowFrameStyle {0.28, 0.08, 1}));
    EXPECT_EQ(rowFrameStyle(false, true), (RowFrameStyle {0.5, 0.3, 1}));
    EXPECT_EQ(rowFrameStyle(true, false), (RowFrameStyle {0.14, 0.28, 1}));
    EXPECT_EQ(rowFrameStyle(true, true), (RowFrameStyle {0.02, 0.95, 2}));
}

TEST(PinPalette, colourLookup)
{
    ASSERT_EQ(pinPalette().size(), 8);
    EXPECT_EQ(pinColor(QStringLiteral("red")), QColor::fromRgbF(0.76f, 0.21f, 0.24f));
    EXPECT_EQ(pinColor(QStringLiteral("teal")), QColor::fromRgbF(0.07f, 0.48f, 0.53f));
    // Names are matched with their case, so "Red" finds nothing. A missing name has no colour
    // either, yet it does have a title, "Grey".
    EXPECT_EQ(pinColor(QStringLiteral("Red")), std::nullopt);
    EXPECT_EQ(pinColor(std::nullopt), std::nullopt);
    EXPECT_EQ(pinColorTitle(QStringLiteral("graphite")), QStringLiteral("Graphite"));
    EXPECT_EQ(pinColorTitle(std::nullopt), QStringLiteral("Grey"));
}

TEST(PinPalette, nameCutAndSaveRule)
{
    // Five letters over the limit of 20, so the cut has to drop exactly u to y.
    const QString twentyFive = QStringLiteral("abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(cutPinName(twentyFive), twentyFive.left(20));
    EXPECT_EQ(pinNameLength(cutPinName(twentyFive)), 20);
    // An accented letter written as two code points, and an emoji, are one character each.
    const QString accented = QString(QStringLiteral("e\u0301")).repeated(21);
    EXPECT_EQ(pinNameLength(accented), 21);
    EXPECT_EQ(cutPinName(accented), QString(QStringLiteral("e\u0301")).repeated(20));
    // The emoji takes two UTF-16 units, so the string's own size would be 4 where the count must
    // be 3.
    EXPECT_EQ(pinNameLength(QStringLiteral("\U0001F600ab")), 3);
    EXPECT_EQ(pinNameLength(QStringLiteral("  ")), 2);
    // Spaces count towards the length but are trimmed for the preview, so a name of two spaces has
    // length 2 and previews as nothing.
    EXPECT_EQ(pinPreviewName(QStringLiteral("  ")), QString());
    EXPECT_EQ(pinPreviewName(QStringLiteral("\t Work \t")), QStringLiteral("Work"));

    // One character that is not white space is enough to save; the spaces around it do not matter.
    const QList<QPair<QString, bool>> saves {
        {QString(), false},
        {QStringLiteral("  \n\t "), false},
        {QStringLiteral(" x "), true},
    };
    for (const auto &[text, can] : saves)
        EXPECT_EQ(canSavePin(text), can) << text.toStdString();
}

TEST(HistoryViewRules, sectionTitles)
{
    auto pinned = [](const ClipItem &item) { return item.pinned; };
    ClipItem a = textItem(QStringLiteral("a"));
    ClipItem b = textItem(QStringLiteral("b"));
    ClipItem p = textItem(QStringLiteral("p"));
    p.pinned = true;
    ClipItem q = textItem(QStringLiteral("q"));
    q.pinned = true;
    const QList<ClipItem> plain {a, b};
    const QList<ClipItem> mixed {a, b, p, q};
    const QList<ClipItem> onlyPins {p, q};
    // Writes "-" for a row without a title, so one list shows both which rows start a section and
    // which do not.
    auto titles = [&](const QList<ClipItem> &rows) {
        QStringList out;
        for (int i = 0; i < rows.size(); ++i)
            out.append(sectionTitle(rows, i, pinned).value_or(QStringLiteral("-")));
        return out;
    };
    // Without pins there is no "Recent" title at all; it appears only to set the other rows apart
    // from a pinned group.
    EXPECT_EQ(titles(plain), (QStringList {"-", "-"}));
    EXPECT_EQ(titles(mixed), (QStringList {"Recent", "-", "Pinned", "-"}));
    EXPECT_EQ(titles(onlyPins), (QStringList {"Pinned", "-"}));
    // An index past the four rows gives no title.
    EXPECT_EQ(sectionTitle(mixed, 9, pinned), std::nullopt);
}

TEST(HistoryViewRules, contextMenuPerKind)
{
    // A trailing bar marks an entry followed by a divider, so the order and the dividers are
    // checked in one comparison.
    auto titles = [](const ClipItem &item) {
        QStringList out;
        for (const ContextMenuEntry &entry : contextMenuEntries(item))
            out.append(entry.title + (entry.dividerAfter ? QStringLiteral("|") : QString()));
        return out;
    };
    ClipItem text = ofKind(ClipKind::Text);
    EXPECT_EQ(titles(text), (QStringList {"Copy", "Pin", "Delete"}));
    text.sourceApp = QStringLiteral("Notes");
    EXPECT_EQ(titles(text), (QStringList {"Never Save from Notes|", "Copy", "Pin", "Delete"}));
    text.pinned = true;
    EXPECT_EQ(
        titles(text), (QStringList {"Never Save from Notes|", "Copy", "Edit\u2026", "Unpin", "Delete"}));
    // Pictures from these two sources get no "Never Save from" entry, although the source app is
    // set.
    for (const QString &own : {QStringLiteral("Screenshot"), QStringLiteral("Tavelko")}) {
        ClipItem picture = ofKind(ClipKind::Image);
        picture.sourceApp = own;
        EXPECT_EQ(titles(picture), (QStringList {"Copy", "Add to Canvas", "Pin", "Delete"}));
    }
    EXPECT_EQ(titles(ofKind(ClipKind::File, true)), (QStringList {"Copy", "Unpin", "Delete"}));

    // The accessibility list has its own order, with Pin first, and it offers "Add to Canvas" for
    // a text clip, which the context menu does not.
    QStringList actions;
    for (const ContextMenuEntry &entry : accessibilityActions(ofKind(ClipKind::Text)))
        actions.append(entry.title);
    EXPECT_EQ(actions, (QStringList {"Pin", "Copy", "Add to Canvas", "Delete"}));
}

TEST(HistoryViewRules, textsAndHover)
{
    EXPECT_EQ(emptyStateTexts(QString()),
        (EmptyStateTexts {
            QStringLiteral("Nothing copied yet"), QStringLiteral("Copy something and it shows up here.")}));
    // The query is not trimmed: two spaces already count as a search.
    EXPECT_EQ(emptyStateTexts(QStringLiteral("  ")),
        (EmptyStateTexts {QStringLiteral("No matches"), std::nullopt}));
    EXPECT_EQ(readAccessBannerText(ClipboardMonitor::ReadAccess::Allowed), std::nullopt);
    EXPECT_EQ(readAccessBannerText(ClipboardMonitor::ReadAccess::Denied),
        QStringLiteral("Your desktop is blocking new copies. Allow Tavelko to read the clipboard."));
    EXPECT_EQ(readAccessBannerText(ClipboardMonitor::ReadAccess::Asks),
        QStringLiteral("Your desktop asks before each copy. Choose Allow for Tavelko when it asks."));

    // Adding an app that is already listed leaves the list at two entries.
    EXPECT_EQ(ignoredAppsAdding({"B", "A"}, "A").size(), 2);
    EXPECT_EQ(ignoredAppsAdding({}, "A"), QStringList {"A"});

    // Hovering counts only once the pointer has left the place it had at opening, and one pixel is
    // enough. When the last two numbers are equal, the row is already selected and there is
    // nothing to change.
    const QPointF atOpen(100, 200);
    EXPECT_FALSE(hoverSelects(atOpen, atOpen, 0, 3));
    EXPECT_TRUE(hoverSelects(QPointF(101, 200), atOpen, 0, 3));
    EXPECT_FALSE(hoverSelects(QPointF(101, 200), atOpen, 3, 3));

    // The first row needs no special scroll, so its flag is false. Row 7 of 5 does not exist and
    // falls back to row 0, and an empty list has no target.
    EXPECT_EQ(openingScroll(0, 5), (OpeningScroll {0, false}));
    EXPECT_EQ(openingScroll(3, 5), (OpeningScroll {3, true}));
    EXPECT_EQ(openingScroll(7, 5), (OpeningScroll {0, false}));
    EXPECT_EQ(openingScroll(0, 0), std::nullopt);
}
