#pragma once

#include <QString>

// Counting and cutting by user-perceived characters (extended grapheme clusters),
// and the two trim sets of the system.
namespace TextUtils {

int characterCount(const QString &text);
// The first `count` user-perceived characters.
QString characterPrefix(const QString &text, int count);

// White space: the space separators and the tab.
bool isWhitespace(char32_t c);
// The ASCII newlines (line feed to carriage return), next line, and the line and paragraph
// separators.
bool isNewline(char32_t c);
// White space plus the newlines.
bool isWhitespaceOrNewline(char32_t c);

QString trimmedWhitespace(const QString &text);
QString trimmedWhitespaceAndNewlines(const QString &text);
// Only the ASCII space and the tab, as typed at the start of a command line.
QString trimmedSpacesAndTabs(const QString &text);

} // namespace TextUtils
