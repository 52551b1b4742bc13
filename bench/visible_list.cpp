// Filters a large history the way the panel does while the user types a query, one
// character at a time, and prints the time each keystroke takes.
#include "history-panel/visible_list.h"
#include "bench_support.h"
#include "history/history_store.h"
#include "platform/fake/fake_platform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Used when no count is given. An argument that is not a number reads as 0 and is raised to one
// entry.
const int defaultEntryCount = Bench::sized(5000, 200);

// Makes setItems callable from here, so a finished history goes in at once.
class BenchStore : public HistoryStore
{
public:
    using HistoryStore::setItems;
};

QStringList vocabulary(QRandomGenerator &random)
{
    static const char *syllables[]
        = {"ka", "lo", "mi", "re", "tu", "sa", "ne", "vo", "pi", "da", "gor", "lin", "tes", "mar"};
    QStringList words;
    for (int i = 0; i < 2000; ++i) {
        QString word;
        // One to four syllables, as the upper bound is exclusive. About a quarter of the words are
        // a single syllable out of 14, so the list holds repeats.
        const int parts = 1 + random.bounded(4);
        for (int p = 0; p < parts; ++p)
            word += QLatin1String(syllables[random.bounded(int(std::size(syllables)))]);
        words.append(word);
    }
    return words;
}

QString sentence(QRandomGenerator &random, const QStringList &words, int length)
{
    QString text;
    // The longest word is four syllables of three letters, 13 characters with its separator. The
    // loop can overshoot the length by at most 12, so the text fits the reserve without growing.
    text.reserve(length + 16);
    while (text.size() < length) {
        QString word = words[random.bounded(int(words.size()))];
        if (random.bounded(10) == 0)
            word[0] = word[0].toUpper();
        text += word + (random.bounded(12) == 0 ? QLatin1Char('\n') : QLatin1Char(' '));
    }
    // Cut to the exact length, which may split the last word.
    return text.left(length);
}

// Mostly short texts, some pages up to 20,000 characters, files, pictures, and pins with labels.
QList<ClipItem> makeHistory(QRandomGenerator &random, const QStringList &words, int entryCount)
{
    QList<ClipItem> items;
    for (int i = 0; i < entryCount; ++i) {
        ClipItem item;
        item.id = QUuid::createUuid();
        // Each entry is one older than the one before it, so the list runs newest first.
        item.date = Timestamp {1e8 - i};
        // Of 100 draws, 0 to 2 make a file, 3 to 5 a picture and the other 94 a text.
        const int kind = random.bounded(100);
        if (kind < 3) {
            item.kind = ClipKind::File;
            item.text = QStringLiteral("/home/user/Documents/") + words[random.bounded(int(words.size()))]
                + QStringLiteral(".pdf");
        } else if (kind < 6) {
            item.kind = ClipKind::Image;
            item.imageName
                = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
        } else {
            const int band = random.bounded(100);
            // Three quarters of the texts have 20 to 219 characters, a fifth 200 to 1,999 and a
            // twentieth 2,000 to 19,999. Among 5,000 entries that is about 235 long pages, which
            // hold most of the characters to search.
            const int length = band < 75 ? 20 + random.bounded(200)
                : band < 95              ? 200 + random.bounded(1800)
                                         : 2000 + random.bounded(18000);
            item.text = sentence(random, words, length);
        }
        // Taken from the id, so entries stay distinct even where their texts are the same.
        item.fingerprint = item.id.toString();
        if (random.bounded(10) == 0) {
            item.pinned = true;
            item.pinnedAt = Timestamp {double(random.bounded(1000000))};
            if (random.bounded(2) == 0)
                item.label = sentence(random, words, 12);
        }
        items.append(item);
    }
    return items;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    // Set before the application and the store exist, so that data kept under this folder goes to
    // the scratch directory. That directory is declared first and so removed last, after the store
    // is gone.
    qputenv("XDG_DATA_HOME", scratch.path().toUtf8());
    QCoreApplication app(argc, argv);
    FakePlatform fake;
    // The entry count may be given as the first argument.
    const int entryCount = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : defaultEntryCount;
    // The fixed seed repeats the same run for a given entry count. Words, history and queries draw
    // from this one generator in turn, so an extra draw anywhere changes all that follows.
    QRandomGenerator random(2024);
    const QStringList words = vocabulary(random);

    BenchStore store;
    store.setItems(makeHistory(random, words, entryCount));

    QStringList queries;
    for (int wordsInQuery = 1; wordsInQuery <= 3; ++wordsInQuery) {
        for (int i = 0; i < 10; ++i) {
            QStringList parts;
            for (int w = 0; w < wordsInQuery; ++w)
                parts.append(words[random.bounded(int(words.size()))]);
            queries.append(parts.join(QLatin1Char(' ')));
        }
    }

    // Timed by itself ahead of the queries, so that this one-off work does not count as a
    // keystroke.
    QElapsedTimer timer;
    timer.start();
    visibleItems(store, QStringLiteral("x"));
    std::printf("first search (builds the search texts): %.2f ms\n", timer.nsecsElapsed() / 1e6);

    // Each query starts from an opened panel, whose empty query lists everything.
    QList<double> times;
    QList<double> firstKeystrokes;
    qsizetype matches = 0;
    for (const QString &query : queries) {
        // Left out of the timing. It also keeps the first letter of a query from following the
        // full text of the query before.
        visibleItems(store, QString());
        for (qsizetype typed = 1; typed <= query.size(); ++typed) {
            timer.restart();
            matches += visibleItems(store, query.left(typed)).size();
            const double ms = timer.nsecsElapsed() / 1e6;
            times.append(ms);
            if (typed == 1)
                firstKeystrokes.append(ms);
        }
    }
    // Sorts its own copy, so the caller's list keeps its order. The list must not be empty. For 30
    // values the 95th percentile is index 28, the second worst.
    const auto report = [](const char *what, QList<double> values) {
        std::sort(values.begin(), values.end());
        double total = 0;
        for (const double t : values)
            total += t;
        std::printf("%s: mean %.3f ms, median %.3f ms, 95th percentile %.3f ms, worst %.3f ms\n", what,
            total / values.size(), values[values.size() / 2], values[values.size() * 95 / 100],
            values.last());
    };
    // Baseline: the same keystrokes filtered afresh each time, without the memo.
    QList<double> unmemoised;
    // Runs after the timed searches, so the search texts are already built and the two sets of
    // times compare the filtering.
    for (const QString &query : queries) {
        for (qsizetype typed = 1; typed <= query.size(); ++typed) {
            timer.restart();
            matches += filterAndGroup(store, store.items(), query.left(typed)).size();
            unmemoised.append(timer.nsecsElapsed() / 1e6);
        }
    }
    std::printf("%d entries, %lld keystrokes over %lld queries of one to three words (%lld rows shown)\n",
        entryCount, static_cast<long long>(times.size()), static_cast<long long>(queries.size()),
        static_cast<long long>(matches));
    report("per keystroke", times);
    report("first keystroke of a query", firstKeystrokes);
    report("baseline, each keystroke filtered afresh", unmemoised);
    std::printf("goal: under 2 ms per keystroke\n");
    return 0;
}
