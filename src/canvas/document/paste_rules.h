#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class PasteboardContents;

// The decisions of a canvas paste and of the Edit menu, apart from the pasteboard and the store.
namespace PasteRules {

// More pasted files than this are ignored.
constexpr int maxPastedFiles = 40;

// The pasteboard types tried for picture data, in order; only the first one present counts.
const QStringList &pastePictureTypes();

// No white space at all, and a case-sensitive "http://" or "https://" at the start.
bool isBareWebAddress(const QString &trimmed);

// Picture data on the pasteboard wins over its text only when the text is empty or a bare
// web address (a browser puts the picture's address beside it).
bool pictureWinsOver(const std::optional<QString> &string);

// What a pasted string becomes.
struct TextPaste
{
    enum class Kind { Nothing, Text, Link };
    Kind kind = Kind::Nothing;
    // The string as read, for Text; the address, for Link.
    QString text;
    QUrl url;
};
TextPaste textPaste(const std::optional<QString> &string);

// What a canvas paste takes from the pasteboard, read in one go on whichever thread reads it.
struct PastedContents
{
    // Canvas items copied from a canvas.
    std::optional<QByteArray> clipping;
    // At most maxPastedFiles of them.
    QList<QUrl> files;
    std::optional<QString> string;
    // The first picture type offered, read only when it wins over the string.
    QString pictureType;
    std::optional<QByteArray> picture;
};
PastedContents readPastedContents(const PasteboardContents &contents);

enum class EditAction { Copy, Paste, SelectAll, Delete };
// Whether the Edit menu offers the action; the pasteboard's contents are never examined.
bool editActionEnabled(EditAction action, bool commandsBlocked, bool hasSelection, bool hasItems);

} // namespace PasteRules
