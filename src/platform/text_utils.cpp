#include "platform/text_utils.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace TextUtils {

namespace {

// Returns the UTF-16 length of the first `count` user-perceived characters, or -1 when
// the text holds fewer.
qsizetype prefixLength(const QString &text, int count)
{
    if (count <= 0)
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (finder.toNextBoundary() != -1) {
        if (++seen == count)
            return finder.position();
    }
    return -1;
}

// Every character trimmed here lies in the Basic Multilingual Plane, and no half of a surrogate
// pair is one of them: the ends are read in UTF-16 code units, without converting the text,
// which may be a megabyte long.
template <typename Predicate> QString trimmed(const QString &text, Predicate isTrimmed)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(char32_t(text.at(begin).unicode())))
        ++begin;
    while (end > begin && isTrimmed(char32_t(text.at(end - 1).unicode())))
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.sliced(begin, end - begin);
}

} // namespace

int characterCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString characterPrefix(const QString &text, int count)
{
    const qsizetype length = prefixLength(text, count);
    return length < 0 ? text : text.left(length);
}

bool isWhitespace(char32_t c)
{
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

bool isNewline(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isWhitespaceOrNewline(char32_t c)
{
    return isWhitespace(c) || isNewline(c);
}

QString trimmedWhitespace(const QString &text)
{
    return trimmed(text, isWhitespace);
}

QString trimmedSpacesAndTabs(const QString &text)
{
    return trimmed(text, [](char32_t c) { return c == U' ' || c == U'\t'; });
}

QString trimmedWhitespaceAndNewlines(const QString &text)
{
    return trimmed(text, isWhitespaceOrNewline);
}

} // namespace TextUtils
