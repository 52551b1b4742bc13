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

template <typename Predicate> QString trimmed(const QString &text, Predicate isTrimmed)
{
    const QList<uint> scalars = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = scalars.size();
    while (begin < end && isTrimmed(scalars.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(scalars.at(end - 1)))
        --end;
    if (begin == 0 && end == scalars.size())
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(scalars.constData() + begin), end - begin);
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
