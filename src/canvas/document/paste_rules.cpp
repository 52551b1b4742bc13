/*
 * Decides what a paste takes from the pasteboard, what a pasted string becomes and which edit
 * actions are enabled. readPastedContents() goes from files to text to picture and stops as soon
 * as one settles the matter, so later kinds are not read. textPaste() then sorts a string into
 * nothing, a link or plain text. The functions keep no state between calls apart from one constant
 * list.
 */
#include "canvas/document/paste_rules.h"

#include "canvas/model/canvas_clipping.h"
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
    // Tested as whole code points, so a character outside the 16-bit range is not judged by its
    // surrogate halves.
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

PastedContents readPastedContents(const PasteboardContents &contents)
{
    PastedContents pasted;
    pasted.clipping = contents.data(canvasItemsPasteboardType);
    pasted.files = contents.fileURLs().mid(0, maxPastedFiles);
    // Files settle the paste: string and picture stay unset, though the clipping read above is
    // still returned.
    if (!pasted.files.isEmpty())
        return pasted;
    pasted.string = contents.string();
    if (!pictureWinsOver(pasted.string))
        return pasted;
    for (const QString &type : pastePictureTypes()) {
        if (std::optional<QByteArray> data = contents.data(type)) {
            pasted.pictureType = type;
            pasted.picture = std::move(data);
            break;
        }
    }
    return pasted;
}

// Spaces or line feeds inside the trimmed string rule out a link, and so does a missing host:
// "httpd" passes the prefix test but parses without a host, so it stays text.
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
    // The untrimmed string is kept, so surrounding white space survives and a string of spaces
    // alone is still Text.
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
