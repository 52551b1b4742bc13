#include "canvas/document/paste_rules.h"

#include "platform/pasteboard.h"
#include "platform/text_utils.h"

#include <algorithm>

namespace PasteRules {

const QStringList &pastePictureTypes()
{
    static const QStringList types {PasteboardType::png, PasteboardType::tiff, PasteboardType::jpeg,
        PasteboardType::heic, PasteboardType::pdf};
    return types;
}

bool isBareWebAddress(const QString &trimmed)
{
    const auto codePoints = trimmed.toUcs4();
    const bool blank = std::any_of(
        codePoints.begin(), codePoints.end(), [](char32_t c) { return TextUtils::isWhitespaceOrNewline(c); });
    return !blank
        && (trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://")));
}

bool pictureWinsOver(const std::optional<QString> &string)
{
    const QString trimmed = TextUtils::trimmedWhitespaceAndNewlines(string.value_or(QString()));
    return trimmed.isEmpty() || isBareWebAddress(trimmed);
}

TextPaste textPaste(const std::optional<QString> &string)
{
    if (!string || string->isEmpty())
        return {};
    const QString trimmed = TextUtils::trimmedWhitespaceAndNewlines(*string);
    if (!trimmed.contains(QLatin1Char(' ')) && !trimmed.contains(QLatin1Char('\n'))
        && trimmed.startsWith(QLatin1String("http"))) {
        const QUrl url(trimmed, QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty())
            return {TextPaste::Kind::Link, trimmed, url};
    }
    return {TextPaste::Kind::Text, *string, {}};
}

bool editActionEnabled(EditAction action, bool commandsBlocked, bool hasSelection, bool hasItems)
{
    if (commandsBlocked)
        return false;
    switch (action) {
    case EditAction::Copy:
    case EditAction::Delete:
        return hasSelection;
    case EditAction::SelectAll:
        return hasItems;
    case EditAction::Paste:
        return true;
    }
    return false;
}

} // namespace PasteRules
