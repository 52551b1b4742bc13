/*
 * Pins down how a history entry previews itself, lists its files, compares, and travels to and
 * from JSON, and which picture file names are accepted. Writing and reading are checked against
 * each other by a round trip. The reader is also given one doubtful element next to a known good
 * one, which tells a dropped element from a rejected file. The tests share no changing state; each
 * builds its entries from the small helpers at the top.
 */
#include "history/clip_item.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Each call draws a new random id, so two items made from the same text are not equal. Tests of
// equality copy one item instead.
ClipItem textItem(const QString &text)
{
    ClipItem item;
    item.id = QUuid::createUuid();
    item.kind = ClipKind::Text;
    item.text = text;
    item.fingerprint = QStringLiteral("f");
    return item;
}

// The paths go into the text field, separated by line feeds.
ClipItem fileItem(const QString &paths)
{
    ClipItem item = textItem(paths);
    item.kind = ClipKind::File;
    return item;
}

// Placed in front of each tested element. As a case of its own it appears twice with one id and
// two items are expected, so the reader does not drop repeated ids. Its lower-case id is accepted
// too.
const char *validElement
    = R"({"id":"6ba7b810-9dad-11d1-80b4-00c04fd430c8","kind":"text","text":"a","fingerprint":"f","date":1.5,"pinned":false})";

} // namespace

TEST(ClipItem, PreviewByKind)
{
    struct Case
    {
        ClipItem item;
        QString preview;
    };
    ClipItem image = textItem(QString());
    image.kind = ClipKind::Image;
    // Removes the text altogether, as an absent text is not the same as an empty one.
    image.text.reset();
    const QString longText = QString(5000, QLatin1Char('x'));
    // The text is cut to 600 characters before it is trimmed: 600 spaces followed by "late"
    // preview as nothing. Blank lines among the paths do not count as files, so "/a/b.txt" with
    // two line feeds is one file and an empty text is zero files.
    const Case cases[] = {
        {textItem(longText), QString(600, QLatin1Char('x'))},
        {textItem(QStringLiteral("  hello\n")), QStringLiteral("hello")},
        {textItem(QString(600, QLatin1Char(' ')) + QStringLiteral("late")), QString()},
        {image, QStringLiteral("Image")},
        {fileItem(QStringLiteral("/a/b.txt")), QStringLiteral("b.txt")},
        {fileItem(QStringLiteral("/a/b.txt\n/c/d.png")), QStringLiteral("2 files: b.txt, d.png")},
        {fileItem(QStringLiteral("/a/b.txt\n\n")), QStringLiteral("b.txt")},
        {fileItem(QString()), QStringLiteral("0 files: ")},
    };
    // Failures show at most 40 characters, since one text runs to 5,000, and an entry without text
    // shows as empty.
    for (const Case &c : cases)
        EXPECT_EQ(c.item.preview(), c.preview) << c.item.text.value_or(QString()).left(40).toStdString();
}

TEST(ClipItem, FileUrlsOnlyForFileEntriesAndCrLfIsNoSeparator)
{
    EXPECT_TRUE(textItem(QStringLiteral("/a\n/b")).fileURLs().isEmpty());
    EXPECT_EQ(fileItem(QStringLiteral("/a\n/b")).fileURLs(),
        QList<QUrl>({QUrl::fromLocalFile(QStringLiteral("/a")), QUrl::fromLocalFile(QStringLiteral("/b"))}));
    // Splitting at every line feed would give two addresses. Carriage return and line feed
    // together do not separate, so this stays one path.
    EXPECT_EQ(fileItem(QStringLiteral("/a\r\n/b")).fileURLs().size(), 1);
}

TEST(ClipItem, WritesOnlyPresentMembersCompactWithEscapedSlashesAndUpperCaseId)
{
    ClipItem item;
    item.id = QUuid::fromString(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8"));
    item.kind = ClipKind::Image;
    item.fingerprint = QStringLiteral("ab");
    item.date = Timestamp {1.25};
    // The members are in alphabetical order and the unset ones are left out rather than written as
    // null. 1.25 is exact in binary, so its written form is stable.
    EXPECT_EQ(encodeHistory({item}),
        QByteArray(
            R"([{"date":1.25,"fingerprint":"ab","id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","kind":"image","pinned":false}])"));
    // Now the optional members are filled as well, so that losing any of these on the way shows up
    // in the comparison.
    item.kind = ClipKind::File;
    item.text = QStringLiteral("/x/y");
    item.sourceApp = QStringLiteral("Files");
    item.pinned = true;
    item.pinnedAt = Timestamp {2};
    item.label = QStringLiteral("L");
    item.labelColor = QStringLiteral("red");
    const auto back = decodeHistory(encodeHistory({item}));
    // Both checks must stop the test, because the lines below reach into the result.
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->size(), 1);
    EXPECT_EQ(back->first(), item);
    // JSON reads "\/" and "/" alike, so the round trip cannot show the escaping; only the written
    // bytes can.
    EXPECT_TRUE(encodeHistory({item}).contains(R"("text":"\/x\/y")"));
}

TEST(ClipItem, ReaderDropsBadElementsAlone)
{
    struct Case
    {
        const char *element;
        bool loads;
    };
    // The id, kind, fingerprint, date and pinned members must be present, not null and of the
    // right type: a date of "1" or a pinned of 1 drops the element. Optional members may be
    // missing or null, but a wrong type such as a label of 5 still drops it. Unknown members are
    // ignored. A picture name that breaks the naming rule costs the whole element, not just the
    // name.
    const Case cases[] = {
        {validElement, true},
        {R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","kind":"picture","fingerprint":"f","date":1,"pinned":false})",
            false},
        {R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","kind":"text","fingerprint":"f","date":1})", false},
        {R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","kind":"text","fingerprint":"f","date":"1","pinned":false})",
            false},
        {R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","kind":"text","fingerprint":"f","date":1,"pinned":1})",
            false},
        {R"({"id":"not-a-uuid","kind":"text","fingerprint":"f","date":1,"pinned":false})", false},
        {R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","kind":"text","fingerprint":"f","date":1,"pinned":false,"labelColor":null,"extra":3})",
            true},
        {R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","kind":"text","fingerprint":"f","date":1,"pinned":false,"label":5})",
            false},
        {R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","kind":"image","imageName":"../../etc/passwd","fingerprint":"f","date":1,"pinned":false})",
            false},
        {R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","kind":"image","imageName":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8.png","fingerprint":"f","date":1,"pinned":false})",
            true},
        {R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","kind":"image","imageName":"a.png\n","fingerprint":"f","date":1,"pinned":false})",
            false},
        {R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","kind":"text","fingerprint":null,"date":1,"pinned":false})",
            false},
        {R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","kind":"text","fingerprint":"f","date":1,"pinned":null})",
            false},
        {R"({"id":null,"kind":"text","fingerprint":"f","date":1,"pinned":false})", false},
        {R"({"kind":"text","fingerprint":"f","date":1,"pinned":false})", false},
        {R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","fingerprint":"f","date":1,"pinned":false})", false},
        {R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","kind":"Text","fingerprint":"f","date":1,"pinned":false})",
            false},
        {R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","kind":"text","fingerprint":"f","date":1,"pinned":false,"pinnedAt":"2"})",
            false},
        {R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","kind":"text","text":null,"imageName":null,"sourceApp":null,"fingerprint":"f","date":1,"pinned":true,"pinnedAt":null,"label":null})",
            true},
        {"42", false},
    };
    for (const Case &c : cases) {
        const QByteArray file = QByteArray("[") + validElement + "," + c.element + "]";
        const auto items = decodeHistory(file);
        ASSERT_TRUE(items.has_value()) << c.element;
        // The good element accounts for one. A bad neighbour must neither add to that nor take it
        // away.
        EXPECT_EQ(items->size(), c.loads ? 2 : 1) << c.element;
    }
    // Anything but a JSON array gives no value at all, which callers can tell apart from an empty
    // history.
    EXPECT_FALSE(decodeHistory(R"({"a":1})").has_value());
    EXPECT_FALSE(decodeHistory("garbage").has_value());
}

TEST(ClipItem, EqualityCoversEveryField)
{
    // Copied rather than built again, so both share one id and only the field changed below can
    // differ.
    const ClipItem base = textItem(QStringLiteral("a"));
    ClipItem other = base;
    EXPECT_EQ(base, other);
    other.labelColor = QStringLiteral("red");
    EXPECT_NE(base, other);
    other = base;
    // One side holds the accented letter as one code unit, the other as a letter plus a combining
    // mark. They count as equal, so texts are not compared unit by unit.
    other.text = QStringLiteral("e\u0301").normalized(QString::NormalizationForm_C);
    ClipItem decomposed = base;
    decomposed.text = QStringLiteral("e\u0301");
    EXPECT_EQ(other, decomposed);
}

TEST(ClipItem, ImageNamesAreLettersDigitsDashesAndUnderscoresBeforePng)
{
    // Exactly 64 characters before the ending, the longest stem accepted; the case with one more
    // "a" is refused.
    const QString longest = QString(64, QLatin1Char('a')) + QStringLiteral(".png");
    struct Case
    {
        QString name;
        bool valid;
    };
    // The whole name must match. The one ending in a line feed is listed because a pattern closed
    // with a dollar sign can match just before a final line feed. The accented letter shows that
    // only ASCII letters count.
    const Case cases[] = {
        {QStringLiteral("6BA7B810-9DAD-11D1-80B4-00C04FD430C8.png"), true},
        {QStringLiteral("a_b-C9.png"), true},
        {longest, true},
        {QLatin1Char('a') + longest, false},
        {QStringLiteral(".png"), false},
        {QStringLiteral("a.PNG"), false},
        {QStringLiteral("a.png.png"), false},
        {QStringLiteral("a.jpg"), false},
        {QStringLiteral("a b.png"), false},
        {QStringLiteral("../a.png"), false},
        {QStringLiteral("a.png\n"), false},
        {QStringLiteral("\u00e9.png"), false},
        {QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isValidImageName(c.name), c.valid) << qPrintable(c.name);
}
