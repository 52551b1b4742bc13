/*
 * Checks that wrappedLines keeps each line within the width, measured in the same font, and loses
 * no text on the way.
 */
#include "canvas/board/pill_text.h"
#include "ui/text_styles.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

TEST(PillText, BreaksBetweenWordsAndInsideOnlyTheLongestOnes)
{
    const QFont font = systemFont(12, QFont::Medium);
    const QFontMetricsF metrics(font);
    const QString sentence
        = QStringLiteral("3 items couldn't be read. Use File › Duplicate to keep your changes.");
    const QString word = QStringLiteral("Moodboard-for-the-autumn-collection-and-everything-after.dorel");
    for (const int width : {80, 150, 300, 2000}) {
        for (const QString &text : {sentence, word}) {
            const QStringList lines = wrappedLines(text, font, width);
            ASSERT_FALSE(lines.isEmpty());
            for (const QString &line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
            // A break between words drops the space, so the sentence is rejoined with one; a break
            // inside the long word drops nothing, so its pieces join directly.
            const QString joined = lines.join(text == word ? QString() : QStringLiteral(" "));
            EXPECT_EQ(joined, text) << width;
        }
    }
    EXPECT_EQ(wrappedLines(sentence, font, 2000).size(), 1);
    const QString first = wrappedLines(sentence, font, 150).first();
    EXPECT_LT(first.size(), sentence.size());
    // The added space proves that the first line ends at a word's end.
    EXPECT_TRUE(sentence.startsWith(first + QLatin1Char(' ')))
        << "broken between words: " << first.toStdString();
}
