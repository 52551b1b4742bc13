#pragma once

#include "canvas/templates/canvas_template.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <mutex>
#include <utility>

class Dispatcher;
class WordEmbedding;

// One pair per template, best (lowest score) first.
using TemplateRanking = QList<std::pair<CanvasTemplate, double>>;

// The pieces of a text between characters that are neither letters nor numbers.
QStringList wordTokens(const QString &text);
// The query's words in lower case without stop words, or all of them when only stop words remain.
QStringList templateQueryWords(const QString &query);

// Ranks the templates for what is typed in the gallery: exact words, prefixes of keywords, the
// query's words joined within the joined keywords and, where the system has one, the word
// embedding's distances. The embedding is loaded once, by the warm-up or the first search that
// needs it; the rest is main-thread only.
class TemplateSearch
{
public:
    static constexpr double goodScore = 0.95;

    // With the platform's embedding, looked up when it is first needed.
    TemplateSearch();
    // `embedding` may be null: no embedding.
    explicit TemplateSearch(WordEmbedding *embedding);

    // All sixteen, not memoised.
    TemplateRanking rank(const QString &query);
    // Those scoring under goodScore, else the best three; through the memo of the last query.
    TemplateRanking searchResults(const QString &query);
    // Whether the best template scores under goodScore; through the same memo.
    bool hasGoodMatch(const QString &query);
    // Loads the embedding on a worker so that the first search does not wait for it.
    void warm(Dispatcher &dispatcher);
    // The loaded embedding, or null when there is none; loads it on first use, from any thread.
    const WordEmbedding *embedding();

    // The instance the gallery and the viewport use, made on first use; installing returns the
    // one it replaces (null: back to the default).
    static TemplateSearch &shared();
    static TemplateSearch *install(TemplateSearch *search);

private:
    double wordScore(const QString &word, const QStringList &keywords);
    const TemplateRanking &memoised(const QString &query);

    bool m_platformEmbedding = false;
    WordEmbedding *m_source = nullptr;
    const WordEmbedding *m_loaded = nullptr;
    std::once_flag m_loadOnce;
    std::optional<std::pair<QString, TemplateRanking>> m_memo;
};

// The shared search's warm-up on the platform's worker pool.
void warmTemplateEmbedding();
