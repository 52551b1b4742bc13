/*
 * Ranks the templates against a typed query and decides which of them to list. The query is
 * lowercased, split into words and stripped of filler; the words are scored against each
 * template's keywords, 0 being an exact hit and 2 no match, and blended into one score per
 * template, lowest first. The latest ranking is kept, so listing results and asking for a good
 * match share one pass. Closeness in meaning comes from a word embedding loaded once on first
 * need, which warming can do ahead on a worker.
 */
#include "canvas/templates/template_search.h"

#include "platform/platform.h"
#include "platform/serial_queue.h"
#include "platform/word_embedding.h"

#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <memory>

namespace {

using T = CanvasTemplate;

// Lowercase, because the query is lowercased before words are compared. A case with no entry gives
// an empty string and is then found by its raw value alone.
QString keywordString(CanvasTemplate tpl)
{
    static const QHash<CanvasTemplate::Case, QString> strings = {
        {T::WebsiteMood,
            QStringLiteral("website site web brand branding style guide colours colors palette type imagery "
                           "landing page design direction logo identity look feel ui")},
        {T::MoodBoard,
            QStringLiteral(
                "moodboard inspiration photos pictures images references collage aesthetic interior "
                "vibe colour color palette look")},
        {T::FontPairings,
            QStringLiteral("typography fonts font typefaces typeface headline heading body text type pairing "
                           "lettering")},
        {T::SiteMap,
            QStringLiteral("sitemap pages navigation information architecture website structure ia menu")},
        {T::Compare,
            QStringLiteral(
                "compare comparison choose choice decide decision pros cons alternatives versus vs "
                "options products shopping")},
        {T::Storyboard,
            QStringLiteral("video film movie reel shots scenes script storyboard shoot youtube ad commercial "
                           "animation presentation")},
        {T::ProjectBoard,
            QStringLiteral(
                "kanban tasks task todo doing done launch roadmap project tracking tracker countdown "
                "deadline milestones board")},
        {T::Brainstorm,
            QStringLiteral("ideas idea brainstorming ideation mindmap mind map workshop sticky notes meeting "
                           "marketing campaign")},
        {T::TeamRoles,
            QStringLiteral(
                "team roles responsibilities owners ownership raci people organisation organization "
                "org chart hiring who")},
        {T::SprintPlanning,
            QStringLiteral(
                "sprint agile scrum backlog points estimate iteration weeks week capacity planning "
                "standup jira tickets")},
        {T::SystemArchitecture,
            QStringLiteral("system architecture backend services service database api infrastructure diagram "
                           "cloud server servers deployment devops microservices")},
        {T::RequestFlow,
            QStringLiteral(
                "request flow sequence lifecycle steps latency process flowchart pipeline checkout "
                "bug debug api")},
        {T::ModelBrief,
            QStringLiteral("3d model modeling modelling asset blender maya polycount textures materials game "
                           "prop character sculpt")},
        {T::LightingStudy,
            QStringLiteral("lighting light camera render rendering 3d scene photography photo shoot studio")},
        {T::Retrospective,
            QStringLiteral("retro retrospective review lessons learned feedback meeting standup postmortem "
                           "sailboat")},
        {T::UserJourney,
            QStringLiteral("customer user journey experience map persona feelings ux research pain points "
                           "onboarding funnel service")},
    };
    return strings.value(tpl.value());
}

const QSet<QString> &stopWords()
{
    static const QSet<QString> words = {
        QStringLiteral("a"),
        QStringLiteral("an"),
        QStringLiteral("the"),
        QStringLiteral("my"),
        QStringLiteral("our"),
        QStringLiteral("for"),
        QStringLiteral("to"),
        QStringLiteral("of"),
        QStringLiteral("and"),
        QStringLiteral("with"),
        QStringLiteral("in"),
        QStringLiteral("on"),
        QStringLiteral("template"),
        QStringLiteral("board"),
        QStringLiteral("make"),
        QStringLiteral("create"),
        QStringLiteral("new"),
    };
    return words;
}

// User-perceived characters: an accented letter typed as two code points counts once.
int characterCount(const QString &word)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

std::unique_ptr<TemplateSearch> &defaultSearch()
{
    static std::unique_ptr<TemplateSearch> search;
    return search;
}

TemplateSearch *&installedSearch()
{
    static TemplateSearch *search = nullptr;
    return search;
}

} // namespace

// Works on whole code points, so a letter outside the 16-bit range is not torn in two. Runs of
// separators yield no empty tokens: "to-do, 3D!" gives "to", "do" and "3D".
QStringList wordTokens(const QString &text)
{
    QStringList tokens;
    QString current;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isLetter(c) || QChar::isNumber(c)) {
            current += QString::fromUcs4(&c, 1);
        } else if (!current.isEmpty()) {
            tokens.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        tokens.append(current);
    return tokens;
}

QStringList templateQueryWords(const QString &query)
{
    const QStringList tokens = wordTokens(query.toLower());
    QStringList words;
    std::copy_if(tokens.begin(), tokens.end(), std::back_inserter(words),
        [](const QString &token) { return !stopWords().contains(token); });
    // A query made up of filler keeps all its words, so "my new board" is still searched, while "a
    // board for my website" comes down to "website".
    return words.isEmpty() ? tokens : words;
}

QStringList CanvasTemplate::keywords() const
{
    const QString words = rawValue().toLower() + QLatin1Char(' ') + keywordString(*this);
    return words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QList<CanvasTemplate> CanvasTemplate::searchResults(const QString &query)
{
    QList<CanvasTemplate> templates;
    for (const auto &[tpl, score] : TemplateSearch::shared().searchResults(query))
        templates.append(tpl);
    return templates;
}

bool CanvasTemplate::hasGoodMatch(const QString &query)
{
    return TemplateSearch::shared().hasGoodMatch(query);
}

TemplateSearch::TemplateSearch()
    : m_platformEmbedding(true)
{
}

TemplateSearch::TemplateSearch(WordEmbedding *embedding)
    : m_source(embedding)
{
}

const WordEmbedding *TemplateSearch::embedding()
{
    // The first caller loads and others wait for it, so no ranking sees a half-loaded embedding. A
    // missing source or a failed load is not tried again.
    std::call_once(m_loadOnce, [this] {
        WordEmbedding *source = m_platformEmbedding ? platform().wordEmbedding : m_source;
        if (source && source->load())
            m_loaded = source;
    });
    return m_loaded;
}

void TemplateSearch::warm(Dispatcher &dispatcher)
{
    // The job holds a bare `this`, so the search must outlive it. A query that needs the embedding
    // meanwhile waits in embedding().
    dispatcher.globalAsync([this] { embedding(); });
}

// The closest keyword decides. The start of a keyword counts from two characters up, so "ty"
// scores 0.05 through "typography". Words under three characters never reach the embedding; longer
// ones get its distance, or 2 when there is none. The result is at most 2.
double TemplateSearch::wordScore(const QString &word, const QStringList &keywords)
{
    double best = 2;
    for (const QString &keyword : keywords) {
        double score = 2;
        if (word == keyword)
            score = 0;
        else if (characterCount(word) >= 2 && keyword.startsWith(word))
            score = 0.05;
        else if (characterCount(word) < 3)
            score = 2;
        else if (const WordEmbedding *words = embedding())
            score = words->distance(word, keyword);
        best = std::min(best, score);
    }
    return best;
}

TemplateRanking TemplateSearch::rank(const QString &query)
{
    const QStringList words = templateQueryWords(query);
    TemplateRanking ranking;
    const QList<CanvasTemplate> catalogue = CanvasTemplate::catalogue();
    // With no letter or number in the query, every template scores 0 in catalogue order. Returning
    // here also keeps the division by words.size() below from meeting zero.
    if (words.isEmpty()) {
        for (const CanvasTemplate tpl : catalogue)
            ranking.append({tpl, 0.0});
        return ranking;
    }
    const QString joined = words.join(QString());
    for (const CanvasTemplate tpl : catalogue) {
        const QStringList keywords = tpl.keywords();
        double sum = 0;
        double smallest = 2;
        for (const QString &word : words) {
            const double score = wordScore(word, keywords);
            sum += score;
            smallest = std::min(smallest, score);
        }
        // The best word weighs most, so one strong hit carries a query whose other words miss:
        // scores 0 and 2 give 0.3 * 1 + 0.7 * 0 = 0.3, where a plain mean gives 1.
        double score = 0.3 * (sum / words.size()) + 0.7 * smallest;
        // Catches a keyword typed in pieces: "type face" becomes "typeface" and is capped at 0.02
        // even if "face" alone finds nothing. The keywords are joined without gaps, so a hit may
        // also lie inside one, as "ography" does in "typography".
        if (keywords.join(QString()).contains(joined))
            score = std::min(score, 0.02);
        ranking.append({tpl, score});
    }
    // Stable, so that equal scores keep the catalogue order.
    std::stable_sort(
        ranking.begin(), ranking.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    return ranking;
}

// Holds one ranking, for the exact string asked last. The returned reference points into m_memo
// and is good only until a call with another query replaces it.
const TemplateRanking &TemplateSearch::memoised(const QString &query)
{
    if (!m_memo || m_memo->first != query)
        m_memo = std::pair(query, rank(query));
    return m_memo->second;
}

TemplateRanking TemplateSearch::searchResults(const QString &query)
{
    const TemplateRanking &ranking = memoised(query);
    TemplateRanking good;
    std::copy_if(ranking.begin(), ranking.end(), std::back_inserter(good),
        [](const auto &pair) { return pair.second < goodScore; });
    // Without a good match the three closest are returned, or fewer if the ranking is shorter.
    return good.isEmpty() ? ranking.mid(0, 3) : good;
}

bool TemplateSearch::hasGoodMatch(const QString &query)
{
    const TemplateRanking &ranking = memoised(query);
    // The ranking is sorted, so the first entry decides for all.
    return !ranking.isEmpty() && ranking.first().second < goodScore;
}

TemplateSearch &TemplateSearch::shared()
{
    // An installed search wins; the default is made only when a call finds none installed.
    if (TemplateSearch *installed = installedSearch())
        return *installed;
    static std::once_flag made;
    std::call_once(made, [] { defaultSearch() = std::make_unique<TemplateSearch>(); });
    return *defaultSearch();
}

TemplateSearch *TemplateSearch::install(TemplateSearch *search)
{
    // Only the pointer is stored, so the caller must keep the search alive while it is installed.
    // Null makes shared() fall back to the default.
    return std::exchange(installedSearch(), search);
}

void warmTemplateEmbedding()
{
    TemplateSearch::shared().warm(*platform().dispatcher);
}
