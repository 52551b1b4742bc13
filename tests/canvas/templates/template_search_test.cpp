/*
 * Tests the search that ranks templates for a typed text. A lower score is better: 0 is a full
 * match and 2 means nothing matched. Words are compared with keywords first, exactly or as
 * prefixes, and a word embedding can supply distances for the rest. The fake embedding counts its
 * loads and lookups, which lets the tests see when it is asked, when a remembered ranking is used
 * instead, and that two threads share one load.
 */
#include "canvas/templates/template_search.h"
#include "platform/fake/fake_word_embedding.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using T = CanvasTemplate;

// Drops the scores and keeps the order.
QList<CanvasTemplate> templatesOf(const TemplateRanking &ranking)
{
    QList<CanvasTemplate> templates;
    for (const auto &pair : ranking)
        templates.append(pair.first);
    return templates;
}

} // namespace

TEST(TemplateSearch, TokensSplitAtEveryCodePointThatIsNeitherLetterNorNumber)
{
    // Splitting keeps the case of the letters, and a digit next to a letter stays in the same
    // word.
    EXPECT_EQ(wordTokens(QStringLiteral("to-do, 3D!")), (QStringList {"to", "do", "3D"}));
    // A letter outside the basic plane is one code point of two UTF-16 units.
    const QString gothic = QString::fromUcs4(U"\U00010330\U00010331");
    EXPECT_EQ(wordTokens(gothic + QStringLiteral("-x")), (QStringList {gothic, "x"}));
    // The emoji is neither letter nor number, so it separates words as a space would.
    EXPECT_EQ(wordTokens(QString::fromUcs4(U"a\U0001F600b")), (QStringList {"a", "b"}));
    // Stop words are dropped only if something else remains: "New Board" keeps both of its words,
    // while "a KANBAN board" comes down to "kanban". Query words are also put in lower case.
    EXPECT_EQ(templateQueryWords(QStringLiteral("New Board")), (QStringList {"new", "board"}));
    EXPECT_EQ(templateQueryWords(QStringLiteral("a KANBAN board")), (QStringList {"kanban"}));
}

TEST(TemplateSearch, RanksOnWordsPrefixesAndJoinedKeywordsWithoutAnEmbedding)
{
    struct Case
    {
        const char *query;
        // The expected leaders in order; templates ranked below them are not checked.
        QList<CanvasTemplate> first;
        double bestScore;
        bool good;
    };
    const Case cases[] = {
        {"Mood board", {T::WebsiteMood, T::MoodBoard}, 0, true},
        {"new board", {T::WebsiteMood, T::MoodBoard, T::ProjectBoard}, 0.3, true},
        {"font pair", {T::FontPairings}, 0.0075, true},
        {"moodboa", {T::WebsiteMood, T::MoodBoard}, 0.02, true},
        {"mind map", {T::Brainstorm}, 0, true},
        {"zzzz", {T::WebsiteMood, T::MoodBoard, T::FontPairings}, 2, false},
        {"KANBAN", {T::ProjectBoard}, 0, true},
        {"kanban board", {T::ProjectBoard}, 0, true},
    };
    // A null embedding leaves words, prefixes and joined keywords as the only ways to match.
    TemplateSearch search(nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        const TemplateRanking ranking = search.rank(QString::fromUtf8(c.query));
        // Ranking leaves no template out, even when nothing matches.
        ASSERT_EQ(ranking.size(), 16);
        EXPECT_EQ(templatesOf(ranking).mid(0, c.first.size()), c.first);
        EXPECT_NEAR(ranking.first().second, c.bestScore, 1e-12);
        EXPECT_EQ(search.hasGoodMatch(QString::fromUtf8(c.query)), c.good);
    }
    // Without a good match the results shrink to the first three of the ranking instead of all
    // sixteen.
    EXPECT_EQ(templatesOf(search.searchResults(QStringLiteral("zzzz"))),
        (QList<CanvasTemplate> {T::WebsiteMood, T::MoodBoard, T::FontPairings}));
    // "new board": both words are stop words, so both count; "board" matches a keyword exactly.
    const TemplateRanking board = search.rank(QStringLiteral("new board"));
    EXPECT_EQ(board.at(2).first, T::ProjectBoard);
}

TEST(TemplateSearch, OneLetterAndPunctuationQueries)
{
    TemplateSearch search(nullptr);
    const TemplateRanking letter = search.rank(QStringLiteral("a"));
    // A single letter counts wherever it occurs in the keywords, not just at the start of one:
    // 0.02 with an "a", otherwise 2.
    for (const auto &[tpl, score] : letter)
        EXPECT_EQ(score, tpl.keywords().join(QString()).contains(QLatin1Char('a')) ? 0.02 : 2)
            << tpl.rawValue().toStdString();

    // No words remain here, so each template scores 0, the catalogue order stands and the text
    // counts as a good match.
    const TemplateRanking punctuation = search.rank(QStringLiteral("?!"));
    EXPECT_EQ(templatesOf(punctuation), CanvasTemplate::catalogue());
    for (const auto &pair : punctuation)
        EXPECT_EQ(pair.second, 0);
    EXPECT_TRUE(search.hasGoodMatch(QStringLiteral("?!")));
    EXPECT_EQ(search.searchResults(QStringLiteral("?!")).size(), 16);
}

TEST(TemplateSearch, EmbeddingDistancesAreUsedAsReturnedForWordsOfThreeCharactersOrMore)
{
    FakeWordEmbedding words;
    words.available = true;
    // Only this pair is given a distance, so the runner-up below stays at 2.
    words.setDistance(QStringLiteral("sketch"), QStringLiteral("storyboard"), 0.31);
    TemplateSearch search(&words);

    const TemplateRanking ranking = search.rank(QStringLiteral("sketch"));
    EXPECT_EQ(ranking.first().first, T::Storyboard);
    EXPECT_DOUBLE_EQ(ranking.first().second, 0.31);
    EXPECT_EQ(ranking.at(1).second, 2);
    EXPECT_EQ(words.loads(), 1);

    // Under three characters no word reaches the embedding; exact words and prefixes never do.
    const int before = words.lookups();
    search.rank(QStringLiteral("ux zz"));
    search.rank(QStringLiteral("kanban"));
    // The exact match is for one template; the others do not have the word, so it is looked up for
    // them.
    EXPECT_GT(words.lookups(), before);
    const int afterKanban = words.lookups();
    search.rank(QStringLiteral("ux zz"));
    EXPECT_EQ(words.lookups(), afterKanban);
}

TEST(TemplateSearch, TheMemoRanksEachDistinctTextOnce)
{
    FakeWordEmbedding words;
    words.available = true;
    TemplateSearch search(&words);

    search.searchResults(QStringLiteral("mood"));
    // The cost of one ranking, used as the unit for the counts below.
    const int once = words.lookups();
    ASSERT_GT(once, 0);
    search.hasGoodMatch(QStringLiteral("mood"));
    search.searchResults(QStringLiteral("mood"));
    EXPECT_EQ(words.lookups(), once);
    search.searchResults(QStringLiteral("mood "));
    // The trailing space makes it another text although the words are the same, so it is ranked
    // anew.
    EXPECT_EQ(words.lookups(), 2 * once);
    search.hasGoodMatch(QStringLiteral("mood"));
    // Ranked a third time, because only the latest text is remembered and "mood " had replaced it.
    EXPECT_EQ(words.lookups(), 3 * once);
}

TEST(TemplateSearch, AWarmUpRacingTheFirstSearchLoadsOnce)
{
    FakeWordEmbedding words;
    words.available = true;
    words.setDistance(QStringLiteral("sketch"), QStringLiteral("film"), 0.2);
    // Holds the load open, so the search can start while the warm-up is still inside it.
    words.holdLoading();
    TemplateSearch search(&words);

    std::thread warmUp([&] { search.embedding(); });
    // Without this wait the search might begin loading first, and the race would not be the one
    // meant.
    words.waitForLoading();
    TemplateRanking ranking;
    std::thread firstSearch([&] { ranking = search.rank(QStringLiteral("sketch")); });
    words.releaseLoading();
    warmUp.join();
    // The ranking is written on the other thread, so it may be read only after this join.
    firstSearch.join();

    EXPECT_EQ(words.loads(), 1);
    EXPECT_EQ(ranking.first().first, T::Storyboard);
}

TEST(TemplateSearch, NoEmbeddingIsLoadedOnceAndNeverAsked)
{
    // Not marked as available, so loading yields no embedding.
    FakeWordEmbedding words;
    TemplateSearch search(&words);
    search.rank(QStringLiteral("sketch"));
    search.rank(QStringLiteral("drawing"));
    // The failed load is remembered too; a second search does not try again.
    EXPECT_EQ(words.loads(), 1);
    EXPECT_EQ(words.lookups(), 0);
}
