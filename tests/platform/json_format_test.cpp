/*
 * Fixes the exact text the JSON writer produces and the forms in which UUIDs and timestamps are
 * converted. Most tests go both ways, writing a value and reading it back with Qt's own parser, so
 * a change that loses a character or a digit shows up. The UUID reader is also given near misses,
 * since it has to be stricter than Qt's.
 */
#include "platform/json_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <string>

TEST(JsonFormat, CompactWithEscapedSlashes)
{
    // The keys are written sorted, as QJsonObject keeps them, and not in the order given here. The
    // number 42.0 loses its fraction and the empty QJsonValue becomes null.
    const QJsonObject object{{QStringLiteral("path"), QStringLiteral("/a/b \"q\"\n")},
                             {QStringLiteral("n"), 1.5},
                             {QStringLiteral("whole"), 42.0},
                             {QStringLiteral("list"), QJsonArray{true, QJsonValue()}}};
    EXPECT_EQ(JsonFormat::serialize(object),
              QByteArray(R"({"list":[true,null],"n":1.5,"path":"\/a\/b \"q\"\n","whole":42})"));
}

// What a reader took from an escape must come back from the writer unchanged, also where the
// text is no valid UTF-16: a lone half of a surrogate pair has no UTF-8 form.
TEST(JsonFormat, EveryReadStringIsWrittenBackUnchanged)
{
    // In a raw string the compiler leaves the escapes alone, so it is the JSON parser that decodes
    // them.
    const QList<QByteArray> files {
        R"(["plain","caf\u00e9 \u20ac","\ud83d\ude00 pair","lone \ud800","\udfff first","\ude00\ud83d reversed","end \ud83d","nul \u0000 \u001f"])",
    };
    for (const QByteArray &file : files) {
        const QJsonArray read = QJsonDocument::fromJson(file).array();
        ASSERT_EQ(read.size(), 8);
        const QByteArray written = JsonFormat::serialize(read);
        EXPECT_EQ(QJsonDocument::fromJson(written).array(), read) << written.constData();
        // Writing what was read back must give the same bytes, so saving repeatedly never alters a
        // file.
        EXPECT_EQ(JsonFormat::serialize(QJsonDocument::fromJson(written).array()), written);
        // A lone half stays an escape, while accented letters and whole pairs are written as plain
        // UTF-8.
        EXPECT_TRUE(written.contains(R"("lone \ud800")")) << written.constData();
        EXPECT_TRUE(written.contains("caf\xc3\xa9 \xe2\x82\xac")) << written.constData();
        EXPECT_TRUE(written.contains("\xf0\x9f\x98\x80 pair")) << written.constData();
    }
}

TEST(JsonFormat, DoublesRoundTripExactly)
{
    for (const double value : {787654321.123456789, 0.1, -3.0e-7, 1e20}) {
        const QByteArray text = JsonFormat::serialize(QJsonArray{value});
        const double back = QJsonDocument::fromJson(text).array().at(0).toDouble();
        // Compared without tolerance: the text must carry enough digits to give back the very same
        // double.
        EXPECT_EQ(back, value) << text.constData();
    }
}

TEST(JsonFormat, UuidsAreWrittenUpperCaseAndReadInEitherCaseOnlyInPlainForm)
{
    const QUuid uuid = QUuid::fromString(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8"));
    EXPECT_EQ(JsonFormat::uuidString(uuid), QStringLiteral("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"));
    EXPECT_EQ(JsonFormat::parseUuid(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8")), uuid);
    EXPECT_EQ(JsonFormat::parseUuid(QStringLiteral("6BA7B810-9DAD-11D1-80B4-00C04FD430C8")), uuid);
    // Refused are braces, missing dashes, empty text and a last character that is no hex digit.
    for (const char *bad : {"{6ba7b810-9dad-11d1-80b4-00c04fd430c8}", "6ba7b8109dad11d180b400c04fd430c8", "",
                            "6ba7b810-9dad-11d1-80b4-00c04fd430cz"})
        EXPECT_FALSE(JsonFormat::parseUuid(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(JsonFormat, UuidReaderTakesEveryDigitAndRefusesAnyOtherCharacterAtEachPlace)
{
    for (int run = 0; run < 50; ++run) {
        const QUuid uuid = QUuid::createUuid();
        const QString text = uuid.toString(QUuid::WithoutBraces);
        EXPECT_EQ(JsonFormat::parseUuid(text), uuid) << qPrintable(text);
        EXPECT_EQ(JsonFormat::parseUuid(text.toUpper()), uuid) << qPrintable(text);
    }
    // Holds all ten digits and the letters a to f in both cases, so each accepted character occurs
    // at least once.
    const QString good = QStringLiteral("0123abcd-ef45-6789-ABCD-EF0123456789");
    ASSERT_EQ(JsonFormat::parseUuid(good), QUuid::fromString(good));
    // Neighbours of the digit and letter ranges, and a dash or digit where the other belongs.
    for (qsizetype at = 0; at < good.size(); ++at) {
        const bool dash = good.at(at) == QLatin1Char('-');
        // The slash and colon enclose the digits, @ and G the upper-case letters, and the backtick
        // and g the lower-case ones. With 32 digit places of nine characters and 4 dashes of
        // three, 300 wrong texts are tried.
        for (const char16_t c : dash ? std::u16string(u"0a/") : std::u16string(u"/:@G`g- \u00e0")) {
            QString bad = good;
            bad[at] = QChar(c);
            EXPECT_FALSE(JsonFormat::parseUuid(bad).has_value()) << qPrintable(bad);
        }
    }
    // One character more or less than the 36 of the plain form is refused, even when the rest is
    // right.
    EXPECT_FALSE(JsonFormat::parseUuid(QString(good + QLatin1Char('0'))).has_value());
    EXPECT_FALSE(JsonFormat::parseUuid(good.chopped(1)).has_value());
}

TEST(Timestamp, ReferenceDateIs2001)
{
    // Given in UTC, as local time would shift the zero point by the zone's offset.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(Timestamp::fromDateTime(reference).seconds, 0);
    EXPECT_EQ(Timestamp{0}.toDateTime(), reference);
}
