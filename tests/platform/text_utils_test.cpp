/*
 * Checks text helpers that count, cut and trim by what a reader sees as a character, and file
 * helpers that write atomically and compute SHA-256 digests.
 */
#include "platform/file_utils.h"
#include "platform/text_utils.h"
#include "test_support.h"

#include <gtest/gtest.h>

TEST(TextUtils, CountsAndCutsUserPerceivedCharacters)
{
    const QString family
        = QString::fromUtf8("\xF0\x9F\x91\xA9\xF0\x9F\x8F\xBD\xE2\x80\x8D\xF0\x9F\x9A\x80"); // one cluster
    struct Case
    {
        QString text;
        int count;
    };
    // Counting is by grapheme cluster, not by code unit: "a\r\nb" gives 3 because the line break
    // pair is one, and "e" with a combining accent gives 1.
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {family, 1},
        {QStringLiteral("a\r\nb"), 3},
        {QStringLiteral("e\u0301"), 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextUtils::characterCount(c.text), c.count) << c.text.toStdString();
    EXPECT_EQ(TextUtils::characterPrefix(family + QStringLiteral("xyz"), 2), family + QStringLiteral("x"));
    // A count beyond the end returns the whole text.
    EXPECT_EQ(TextUtils::characterPrefix(QStringLiteral("ab"), 5), QStringLiteral("ab"));
}

TEST(TextUtils, TheTwoTrimSets)
{
    const QString text = QStringLiteral("\u00a0\t hello \n\u2028");
    // The end stays as it is because its last character is a line separator, which the narrower
    // set does not hold; trimming stops there and never reaches the space after "hello".
    EXPECT_EQ(TextUtils::trimmedWhitespace(text), QStringLiteral("hello \n\u2028"));
    EXPECT_EQ(TextUtils::trimmedWhitespaceAndNewlines(text), QStringLiteral("hello"));
    EXPECT_EQ(TextUtils::trimmedWhitespaceAndNewlines(QStringLiteral(" \r\n ")), QString());
    // Characters outside the Basic Multilingual Plane at either end stay whole.
    EXPECT_EQ(TextUtils::trimmedSpacesAndTabs(QStringLiteral("\t \U0001F600x\U0001F600 ")),
        QStringLiteral("\U0001F600x\U0001F600"));
}

TEST(FileUtils, AtomicWriteAndDigest)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/f.json");
    ASSERT_TRUE(FileUtils::writeAtomically(path, "abc"));
    EXPECT_EQ(TestSupport::readFile(path), QByteArray("abc"));
    EXPECT_EQ(FileUtils::sha256Hex("abc"),
        QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(FileUtils::sha256HexOfFile(path), FileUtils::sha256Hex("abc"));
    // A missing parent folder is not created; the write reports failure.
    EXPECT_FALSE(FileUtils::writeAtomically(dir.path() + QStringLiteral("/missing/f"), "x"));
}
