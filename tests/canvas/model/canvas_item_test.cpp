/*
 * Checks how canvas items, note marks and canvas metadata are decoded from JSON, written back,
 * compared and validated. Most tests start from a small value built by the helpers, change one
 * thing and look at the outcome, so a failure points at a single rule. Decoding and validation are
 * separate stages: decoding refuses wrong types and missing required keys, while isValid() judges
 * ranges and combinations on an item that has already decoded. Two writers are held to the same
 * result, toJson building an object and appendJson adding text to a byte array. The tests share no
 * mutable state and can run in any order.
 */
#include "canvas/model/canvas_item.h"
#include "canvas/model/canvas_meta.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Upper-case on purpose: the decoding cases lower-case it and wrap it in braces to get other
// spellings of the same id.
const QString itemId = QStringLiteral("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");

// Malformed text gives an empty object and no error, so a typo in a literal shows up as a failed
// expectation on {} further on.
QJsonObject parseObject(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The smallest decodable item: the five required keys, plus the given members.
QJsonObject baseObject(const QJsonObject &members = {})
{
    // These values decode, yet the result is not a valid item: with neither "text" nor "kind"
    // isValid() is false, which is why the validation cases add members.
    QJsonObject object {{QStringLiteral("id"), itemId}, {QStringLiteral("x"), 0}, {QStringLiteral("y"), 0},
        {QStringLiteral("width"), 100}, {QStringLiteral("height"), 50}};
    // insert replaces a key that is already there, so a member can also override a required one:
    // passing "x" as a string swaps out the 0 above.
    for (auto it = members.begin(); it != members.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

CanvasItem textItem()
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    // Makes the text present but empty, which is not the same as absent: the key is still written,
    // and an item with empty text counts as valid.
    item.text = QString();
    item.width = 100;
    item.height = 50;
    return item;
}

// One stroke holding the given count of numbers, each 0.5. The count is of numbers, not of strokes
// or points: strokesOf(4) is [[0.5, 0.5, 0.5, 0.5]].
QJsonArray strokesOf(int values)
{
    return QJsonArray {QJsonArray::fromVariantList(QVariantList(values, 0.5))};
}

// Sets each of the 35 properties, mixing members that belong to different kinds, so it serves
// round trips and equality and is not an example of a sensible item. A new property has to be set
// here too, or the comparison of written keys with propertyNames() fails.
CanvasItem fullItem()
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.imageName = QStringLiteral("A-b_9.png");
    // A non-ASCII letter, a slash, quotes and a line break, so both writers have to escape and
    // encode text properly to get it back unchanged.
    item.text = QStringLiteral("caf\u00e9 / \"quoted\"\n");
    item.sourceID = QUuid::createUuid();
    item.x = -12.25;
    item.y = 0.1;
    item.width = 320;
    // One third has no short decimal form, so it only survives the round trip if numbers are
    // written with enough digits to restore the exact double.
    item.height = 1.0 / 3.0;
    item.ratio = 1.7777777777777777;
    item.quarterTurns = -3;
    item.flipH = true;
    // False rather than unset: a writer that dropped false values would lose this key and fail the
    // key comparison.
    item.flipV = false;
    item.crop = QRectF(0.1, 0.2, 0.5, 0.25);
    item.kind = QStringLiteral("link");
    item.color = QStringLiteral("teal");
    // The empty second stroke has to come back as an empty list, not vanish.
    item.strokes = QList<QList<double>> {{0, 0.5, 1, 0.25}, {}};
    item.highlighter = false;
    item.stroke = 4.5;
    item.style = QStringLiteral("tape");
    item.title = QStringLiteral("T");
    item.fill = QStringLiteral("solid");
    item.marks = QList<NoteMark> {NoteMark {{0.5, 0.5}, QStringLiteral("red"), 3, true}};
    item.font = QStringLiteral("serif");
    item.fontSize = 18;
    item.bold = true;
    item.italic = false;
    item.textColor = QStringLiteral("#FFAA00");
    item.align = QStringLiteral("center");
    item.from = QUuid::createUuid();
    item.to = QUuid::createUuid();
    item.plain = true;
    item.group = QUuid::createUuid();
    item.url = QStringLiteral("https://example.org/a?b=c");
    item.linkTitle = QStringLiteral("Page");
    item.linkImage = QStringLiteral("page.png");
    return item;
}

} // namespace

TEST(CanvasItem, EveryFieldSurvivesBothWritersAndTheNamesMatchTheKeys)
{
    const CanvasItem item = fullItem();
    const auto object = toJson(item);
    ASSERT_TRUE(object);
    const QStringList keys = object->keys();
    // Compared as sets because the order of the names carries no meaning. The list is held in a
    // local so that begin and end belong to the same container.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()), CanvasItem::propertyNames());
    // A fixed count makes adding or removing a property a deliberate step, even when the writer
    // and propertyNames() change together.
    EXPECT_EQ(CanvasItem::propertyNames().size(), 35);
    // A failed decode returns an empty optional, which never equals an item, so this line covers
    // both failure and a wrong value.
    EXPECT_EQ(canvasItemFromJson(*object), item);

    QByteArray streamed;
    ASSERT_TRUE(appendJson(streamed, item));
    const QJsonDocument reparsed = QJsonDocument::fromJson(streamed);
    ASSERT_TRUE(reparsed.isObject()) << streamed.toStdString();
    // Object comparison ignores key order and spacing, so the streaming writer may lay out its
    // text differently as long as the content agrees.
    EXPECT_EQ(reparsed.object(), *object);
    // No value in fullItem() contains the letters "null", so a match could only come from a
    // written null.
    EXPECT_FALSE(streamed.contains("null"));
    // Ids are written in upper case without braces. Comparing decoded items would not notice a
    // change here, since decoding takes either case.
    EXPECT_TRUE(streamed.contains(item.id.toString(QUuid::WithoutBraces).toUpper().toLatin1()));
}

TEST(CanvasItem, AbsentOptionalsAreLeftOutAndNullReadsAsAbsent)
{
    CanvasItem item = textItem();
    const auto object = toJson(item);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->size(), 6); // five required keys and "text"

    // An explicit null on an optional key reads as if the key were missing. A required key gets no
    // such leniency: the next test expects a null height to fail.
    const auto read = canvasItemFromJson(baseObject(
        {{QStringLiteral("bold"), QJsonValue::Null}, {QStringLiteral("text"), QStringLiteral("t")}}));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->bold.has_value());
}

TEST(CanvasItem, DecodingIsStrictAboutTypesAndRequiredKeys)
{
    struct Case
    {
        const char *name;
        QJsonObject object;
        bool decodes;
    };
    // baseObject can add or replace keys but not take one away, so the missing key needs its own
    // copy.
    QJsonObject noWidth = baseObject();
    noWidth.remove(QStringLiteral("width"));
    QJsonObject nullHeight = baseObject();
    nullHeight.insert(QStringLiteral("height"), QJsonValue::Null);
    // Numbers are judged by value, not spelling: quarterTurns accepts 2.0 and refuses 1.5. A crop
    // is two nested arrays, [[x, y], [width, height]], where surplus entries are ignored but a
    // short pair or a flat list of four is refused. One bad optional member fails the whole item,
    // while an unknown key never does.
    const Case cases[] = {
        {"minimal", baseObject(), true},
        {"lower-case id", baseObject({{QStringLiteral("id"), itemId.toLower()}}), true},
        {"braced id",
            baseObject({{QStringLiteral("id"), QString(QLatin1Char('{') + itemId + QLatin1Char('}'))}}),
            false},
        {"missing width", noWidth, false},
        {"null height", nullHeight, false},
        {"x as string", baseObject({{QStringLiteral("x"), QStringLiteral("1")}}), false},
        {"quarterTurns 1", baseObject({{QStringLiteral("quarterTurns"), 1}}), true},
        {"quarterTurns 1.0 written with fraction",
            parseObject(R"({"id":"6ba7b810-9dad-11d1-80b4-00c04fd430c8",
            "x":0,"y":0,"width":1.0,"height":1,"quarterTurns":2.0})"),
            true},
        {"quarterTurns 1.5", baseObject({{QStringLiteral("quarterTurns"), 1.5}}), false},
        {"bold as number", baseObject({{QStringLiteral("bold"), 1}}), false},
        {"from not a uuid", baseObject({{QStringLiteral("from"), QStringLiteral("abc")}}), false},
        {"crop flat", baseObject({{QStringLiteral("crop"), QJsonArray {0, 0, 1, 1}}}), false},
        {"crop nested",
            baseObject({{QStringLiteral("crop"), QJsonArray {QJsonArray {0, 0}, QJsonArray {1, 1}}}}), true},
        {"crop with trailing values",
            baseObject({{QStringLiteral("crop"), QJsonArray {QJsonArray {0, 0, 9}, QJsonArray {1, 1}, 3}}}),
            true},
        {"crop short", baseObject({{QStringLiteral("crop"), QJsonArray {QJsonArray {0, 0}, QJsonArray {1}}}}),
            false},
        {"strokes with a string",
            baseObject({{QStringLiteral("strokes"), QJsonArray {QJsonArray {0, QStringLiteral("a")}}}}),
            false},
        {"mark not an object", baseObject({{QStringLiteral("marks"), QJsonArray {1}}}), false},
        {"unknown key of any type", baseObject({{QStringLiteral("zzz"), QJsonArray {}}}), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(canvasItemFromJson(c.object).has_value(), c.decodes) << c.name;
    // A value that is not an object at all gives an empty result as well.
    EXPECT_FALSE(canvasItemFromJson(QJsonValue(3)));
}

TEST(CanvasItem, UnrecognisedKeysAreHandedBack)
{
    // Receives the members the decoder does not know. Known keys such as "id" and "text" must not
    // appear in it, as the exact comparison below shows.
    QJsonObject extra;
    const auto item
        = canvasItemFromJson(baseObject({{QStringLiteral("text"), QStringLiteral("t")},
                                 {QStringLiteral("zzz"), QJsonObject {{QStringLiteral("a"), 1}}}}),
            &extra);
    ASSERT_TRUE(item);
    EXPECT_EQ(extra, (QJsonObject {{QStringLiteral("zzz"), QJsonObject {{QStringLiteral("a"), 1}}}}));

    QByteArray out;
    // Passing the leftovers to the writer puts them back beside the known keys, so loading and
    // saving keeps data this model has no field for.
    ASSERT_TRUE(appendJson(out, *item, extra));
    EXPECT_EQ(QJsonDocument::fromJson(out).object().value(QStringLiteral("zzz")),
        extra.value(QStringLiteral("zzz")));
}

TEST(CanvasItem, NonFiniteNumbersCannotBeWritten)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // JSON has no way to write NaN or infinity, so one such number anywhere must fail the whole
    // item. The breakers cover a required number, an optional one, a rectangle, a nested stroke
    // and the points of a mark.
    const std::function<void(CanvasItem &)> breakers[] = {
        [&](CanvasItem &i) { i.x = nan; },
        [&](CanvasItem &i) { i.ratio = inf; },
        [&](CanvasItem &i) { i.crop = QRectF(0, 0, nan, 1); },
        [&](CanvasItem &i) {
            i.strokes = QList<QList<double>> {{0, inf}};
        },
        [&](CanvasItem &i) {
            i.marks = QList<NoteMark> {NoteMark {{nan}, QStringLiteral("ink"), 1, {}}};
        },
    };
    for (const auto &breakIt : breakers) {
        CanvasItem item = textItem();
        breakIt(item);
        EXPECT_FALSE(toJson(item));
        // Starts with text already in the buffer, as when items are appended to an open array. A
        // failed append has to leave exactly that text, or the output would end in half an item.
        QByteArray out("[");
        EXPECT_FALSE(appendJson(out, item));
        EXPECT_EQ(out, "[");
    }
}

TEST(CanvasItem, EqualityIsExactAndNaNNeverEqualsItself)
{
    CanvasItem a = fullItem();
    CanvasItem b = a;
    EXPECT_EQ(a, b);
    // QRectF's own comparison is approximate and would treat a difference of 1e-13 as equal, so
    // item equality has to compare the crop's numbers itself.
    b.crop = QRectF(0.1, 0.2, 0.5, 0.25 + 1e-13);
    EXPECT_NE(a, b);
    a.ratio = std::numeric_limits<double>::quiet_NaN();
    // Comparing an object with itself rules out a shortcut on identity: the NaN ratio must make it
    // unequal.
    EXPECT_NE(a, a);
}

// The kind of an item without "kind" follows from its other members. Text with a colour is a note,
// text with a fill and no colour is a text box, and adding a picture name to a note ends its being
// one although text and colour remain.
TEST(CanvasItem, KindTests)
{
    CanvasItem note = textItem();
    note.color = QStringLiteral("yellow");
    EXPECT_TRUE(note.isNote());
    CanvasItem box = textItem();
    box.fill = QStringLiteral("clear");
    EXPECT_FALSE(box.isNote());
    EXPECT_TRUE(box.isTextBox());
    CanvasItem picture = note;
    picture.imageName = QStringLiteral("a.png");
    EXPECT_FALSE(picture.isNote());
    CanvasItem frame = textItem();
    frame.kind = QStringLiteral("frame");
    EXPECT_TRUE(frame.isFrame());
    EXPECT_FALSE(frame.isArrow() || frame.isInk() || frame.isNote());
}

TEST(CanvasItem, Validation)
{
    struct Case
    {
        const char *name;
        QJsonObject members;
        bool valid;
    };
    const QJsonObject text {{QStringLiteral("text"), QString()}};
    // Adds the empty text that makes an item without a kind valid, unless the case brings its own.
    // Picture, frame, ink, arrow and link cases leave it out, so they show what those items need
    // by themselves.
    const auto with = [&text](QJsonObject extra) {
        for (auto it = text.begin(); it != text.end(); ++it)
            if (!extra.contains(it.key()))
                extra.insert(it.key(), it.value());
        return extra;
    };
    // The second pair is a size, not the far corner. unitCrop(1, 0, -1, 1) therefore runs from 1
    // back to 0 and covers the full unit square once standardised.
    const auto unitCrop = [](double x, double y, double w, double h) {
        return QJsonArray {QJsonArray {x, y}, QJsonArray {w, h}};
    };
    // The limit applies to the part before ".png": 64 letters pass, 68 characters with the
    // extension, and 65 letters fail.
    const QString name64 = QString(64, QLatin1Char('a')) + QStringLiteral(".png");
    const QString name65 = QString(65, QLatin1Char('a')) + QStringLiteral(".png");
    const auto uuid = [] { return QJsonValue(QUuid::createUuid().toString(QUuid::WithoutBraces)); };
    // Spreads the values over two marks, all but one in the first. marksOf(400001) gives 400000
    // and 1, so neither mark exceeds the limit alone and only a total over all marks catches it.
    const auto marksOf = [](int values) {
        return QJsonArray {QJsonObject {{QStringLiteral("points"),
                               QJsonArray::fromVariantList(QVariantList(values - 1, 0.5))}},
            QJsonObject {{QStringLiteral("points"), QJsonArray {0.5}}}};
    };
    // The cases sit on both sides of each limit, and the limits differ in kind. Width 1 to 100000
    // and font size 4 to 400 include their ends, while a position of a million and a ratio of
    // 0.001 or 1000 are already out. Ink needs at least 4 numbers and fewer than 200000; 199999
    // passes, so an odd count is no obstacle.
    const Case cases[] = {
        {"text, empty", text, true},
        {"no text, no kind", {}, false},
        {"x just below a million", with({{QStringLiteral("x"), 999999.99}}), true},
        {"x a million", with({{QStringLiteral("x"), 1000000}}), false},
        {"y minus a million", with({{QStringLiteral("y"), -1000000}}), false},
        {"width 1", with({{QStringLiteral("width"), 1}}), true},
        {"width 100000", with({{QStringLiteral("width"), 100000}}), true},
        {"width 0.5", with({{QStringLiteral("width"), 0.5}}), false},
        {"height above 100000", with({{QStringLiteral("height"), 100000.5}}), false},
        {"ratio 0.001", with({{QStringLiteral("ratio"), 0.001}}), false},
        {"ratio 1000", with({{QStringLiteral("ratio"), 1000}}), false},
        {"ratio 999.9", with({{QStringLiteral("ratio"), 999.9}}), true},
        {"crop 1.0001 wide", with({{QStringLiteral("crop"), unitCrop(0, 0, 1.0001, 1)}}), true},
        {"crop beyond 1.0001", with({{QStringLiteral("crop"), unitCrop(0, 0, 1.0002, 1)}}), false},
        {"crop width 0.001", with({{QStringLiteral("crop"), unitCrop(0, 0, 0.001, 1)}}), false},
        {"crop negative width standardised", with({{QStringLiteral("crop"), unitCrop(1, 0, -1, 1)}}), true},
        {"crop negative origin", with({{QStringLiteral("crop"), unitCrop(-0.1, 0, 0.5, 1)}}), false},
        {"fontSize 4", with({{QStringLiteral("fontSize"), 4}}), true},
        {"fontSize 400", with({{QStringLiteral("fontSize"), 400}}), true},
        {"fontSize 3.9", with({{QStringLiteral("fontSize"), 3.9}}), false},
        {"fontSize 401", with({{QStringLiteral("fontSize"), 401}}), false},
        {"picture", {{QStringLiteral("imageName"), QStringLiteral("A-b_9.png")}}, true},
        {"picture 64", {{QStringLiteral("imageName"), name64}}, true},
        {"picture 65", {{QStringLiteral("imageName"), name65}}, false},
        {"picture slash", {{QStringLiteral("imageName"), QStringLiteral("a/b.png")}}, false},
        {"picture space", {{QStringLiteral("imageName"), QStringLiteral("a b.png")}}, false},
        {"picture line break", {{QStringLiteral("imageName"), QStringLiteral("a.png\n")}}, false},
        {"picture PNG", {{QStringLiteral("imageName"), QStringLiteral("ab.PNG")}}, false},
        {"picture is the preview", {{QStringLiteral("imageName"), QStringLiteral("preview.png")}}, false},
        {"frame with picture",
            {{QStringLiteral("kind"), QStringLiteral("frame")},
                {QStringLiteral("imageName"), QStringLiteral("a.png")}},
            false},
        {"frame", {{QStringLiteral("kind"), QStringLiteral("frame")}}, true},
        {"ink 3",
            {{QStringLiteral("kind"), QStringLiteral("ink")}, {QStringLiteral("strokes"), strokesOf(3)}},
            false},
        {"ink 4",
            {{QStringLiteral("kind"), QStringLiteral("ink")}, {QStringLiteral("strokes"), strokesOf(4)}},
            true},
        {"ink 199999",
            {{QStringLiteral("kind"), QStringLiteral("ink")}, {QStringLiteral("strokes"), strokesOf(199999)}},
            true},
        {"ink 200000",
            {{QStringLiteral("kind"), QStringLiteral("ink")}, {QStringLiteral("strokes"), strokesOf(200000)}},
            false},
        {"ink without strokes", {{QStringLiteral("kind"), QStringLiteral("ink")}}, false},
        {"arrow to itself",
            {{QStringLiteral("kind"), QStringLiteral("arrow")}, {QStringLiteral("from"), itemId},
                {QStringLiteral("to"), itemId}},
            true},
        {"arrow without to",
            {{QStringLiteral("kind"), QStringLiteral("arrow")}, {QStringLiteral("from"), uuid()}}, false},
        {"link HTTPS",
            {{QStringLiteral("kind"), QStringLiteral("link")},
                {QStringLiteral("url"), QStringLiteral("HTTPS://example.org")}},
            true},
        {"link ftp",
            {{QStringLiteral("kind"), QStringLiteral("link")},
                {QStringLiteral("url"), QStringLiteral("ftp://example.org")}},
            false},
        {"link no host",
            {{QStringLiteral("kind"), QStringLiteral("link")},
                {QStringLiteral("url"), QStringLiteral("http:///path")}},
            false},
        {"link mail",
            {{QStringLiteral("kind"), QStringLiteral("link")},
                {QStringLiteral("url"), QStringLiteral("mailto:a@b.org")}},
            false},
        {"link without url", {{QStringLiteral("kind"), QStringLiteral("link")}}, false},
        {"link with bad preview name",
            {{QStringLiteral("kind"), QStringLiteral("link")},
                {QStringLiteral("url"), QStringLiteral("http://a.org")},
                {QStringLiteral("linkImage"), QStringLiteral("../x.png")}},
            false},
        {"unknown kind needs text", {{QStringLiteral("kind"), QStringLiteral("sticker")}}, false},
        {"unknown kind with text", with({{QStringLiteral("kind"), QStringLiteral("sticker")}}), true},
        {"marks 400000", with({{QStringLiteral("marks"), marksOf(400000)}}), true},
        {"marks 400001 on a frame",
            {{QStringLiteral("kind"), QStringLiteral("frame")}, {QStringLiteral("marks"), marksOf(400001)}},
            false},
    };
    for (const Case &c : cases) {
        const auto item = canvasItemFromJson(baseObject(c.members));
        // Each case has to decode first, so that a false result comes from isValid() and not from
        // the decoder. ASSERT also stops the test before an empty result is dereferenced.
        ASSERT_TRUE(item) << c.name;
        EXPECT_EQ(item->isValid(), c.valid) << c.name;
    }
}

TEST(NoteMark, DecodingFallsBackPerField)
{
    struct Case
    {
        const char *json;
        NoteMark expected;
    };
    // Unlike items, marks are repaired, not refused. A wrong type or null gives that field its
    // default, "ink" or 2.5; one non-number empties the whole point list; numbers out of range are
    // clamped, so points 2 and -1 become 1 and 0, and widths 100 and 0.1 become 60 and 0.5.
    const Case cases[] = {
        {R"({"points":[0.5,"a",1]})", NoteMark {{}, QStringLiteral("ink"), 2.5, {}}},
        {R"({"points":[0.5,2,-1],"color":"red","width":3,"highlighter":true})",
            NoteMark {{0.5, 1, 0}, QStringLiteral("red"), 3, true}},
        {R"({"width":100})", NoteMark {{}, QStringLiteral("ink"), 60, {}}},
        {R"({"width":0.1,"color":5,"highlighter":"yes"})", NoteMark {{}, QStringLiteral("ink"), 0.5, {}}},
        {R"({"width":null,"points":null})", NoteMark {{}, QStringLiteral("ink"), 2.5, {}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(noteMarkFromJson(parseObject(c.json)), c.expected) << c.json;
    // The leniency ends at the outer value: something that is not an object gives no mark.
    EXPECT_FALSE(noteMarkFromJson(QJsonValue(QStringLiteral("mark"))));
    const NoteMark mark {{0.25, 0.75}, QStringLiteral("blue"), 4, false};
    EXPECT_EQ(noteMarkFromJson(toJson(mark)), mark);
}

TEST(CanvasMeta, RoundTripAndStrictness)
{
    const CanvasMeta meta {2, -10.5, 3, true, true};
    const auto object = toJson(meta);
    ASSERT_TRUE(object);
    EXPECT_EQ(canvasMetaFromJson(*object), meta);
    // Unset members are left out, so default metadata writes an empty object.
    EXPECT_EQ(toJson(CanvasMeta {})->size(), 0);

    // A known key of the wrong type rejects everything, even though "light" is well formed.
    EXPECT_FALSE(canvasMetaFromJson(parseObject(R"({"zoom":"2","light":true})")));
    // A null zoom counts as unset, and the other two keys leave no trace in the decoded value.
    EXPECT_EQ(canvasMetaFromJson(parseObject(R"({"zoom":null,"format":2,"other":"x"})")), CanvasMeta {});
    EXPECT_FALSE(toJson(CanvasMeta {std::numeric_limits<double>::infinity(), {}, {}, {}, {}}));
}

// Needs an http or https scheme, in any letter case, and a usable host. No URL at all, a bare host
// name and a space inside the host are each refused.
TEST(IsWebURL, SchemesAndHosts)
{
    EXPECT_TRUE(isWebURL(QStringLiteral("http://example.org")));
    EXPECT_TRUE(isWebURL(QStringLiteral("HtTpS://example.org/x")));
    EXPECT_FALSE(isWebURL(std::nullopt));
    EXPECT_FALSE(isWebURL(QStringLiteral("example.org")));
    EXPECT_FALSE(isWebURL(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(isWebURL(QStringLiteral("http://exa mple.org")));
}
