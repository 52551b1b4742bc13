/*
 * Derives what a history row shows from the item and a few flags: symbol, title, subtitle,
 * accessibility label, tiles and frame. The functions keep no state and build no widgets, so the
 * row can ask again whenever its selection or copied mark changes. Classification goes by the
 * start of the text, and the subtitle of a file item also looks at the disk.
 */
#include "history-panel/clip_row_rules.h"

#include "history-panel/relative_date.h"
#include "platform/text_utils.h"

#include <QFileInfo>
#include <array>

namespace {

// Matched with case at the start of the text. A trailing space demands a whole word, so "git log"
// matches and "github" does not; "xcode" has none and takes "xcodebuild" too.
const std::array<QLatin1String, 12> commandPrefixes {
    QLatin1String("$ "),
    QLatin1String("sudo "),
    QLatin1String("cd "),
    QLatin1String("git "),
    QLatin1String("npm "),
    QLatin1String("brew "),
    QLatin1String("xcode"),
    QLatin1String("./"),
    QLatin1String("{"),
    QLatin1String("func "),
    QLatin1String("let "),
    QLatin1String("import "),
};

// Must be at least as long as the longest prefix, "import " with 7 characters, or that prefix
// could never match.
constexpr qsizetype commandScanLength = 12;
constexpr qsizetype linkScanLength = 2048;

bool firstMissingFile(const ClipItem &item)
{
    // Stops at the first file that is gone; an item without URLs has none missing.
    for (const QUrl &url : item.fileURLs())
        if (!QFileInfo::exists(url.toLocalFile()))
            return true;
    return false;
}

} // namespace

bool looksLikeCommand(const ClipItem &item)
{
    if (item.kind != ClipKind::Text || !item.text)
        return false;
    const QString head = TextUtils::trimmedSpacesAndTabs(*item.text).left(commandScanLength);
    for (const QLatin1String &prefix : commandPrefixes)
        if (head.startsWith(prefix))
            return true;
    return false;
}

bool looksLikeLink(const ClipItem &item)
{
    if (item.kind != ClipKind::Text || !item.text)
        return false;
    // The cut comes before the trimming, so a huge text is not scanned whole, and a space beyond
    // the first 2048 characters goes unseen.
    const QString head = item.text->left(linkScanLength).trimmed();
    if (head.contains(QLatin1Char(' ')))
        return false;
    return head.startsWith(QLatin1String("http://")) || head.startsWith(QLatin1String("https://"));
}

QString kindSymbol(const ClipItem &item)
{
    if (item.kind == ClipKind::File)
        return QStringLiteral("doc");
    // The command test comes before the link test. Both demand a text item, so an image falls
    // through to the last symbol.
    if (looksLikeCommand(item))
        return QStringLiteral("terminal");
    if (looksLikeLink(item))
        return QStringLiteral("link");
    return QStringLiteral("text.alignleft");
}

// Joins the preview's lines into one. Empty pieces are dropped, so a run of newlines gives one
// space: "a\n\nb" becomes "a b".
QString rowTitle(const ClipItem &item)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : item.preview()) {
        if (!TextUtils::isNewline(c.unicode())) {
            piece.append(c);
            continue;
        }
        if (!piece.isEmpty())
            pieces.append(piece);
        piece.clear();
    }
    // The last line has no newline after it to close it, so it is added here.
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces.join(QLatin1Char(' '));
}

QString rowSubtitle(const ClipItem &item, Timestamp now)
{
    const QString date = relativeDateText(item.date, now);
    // A missing file takes precedence over the source app, which is then not named.
    if (item.kind == ClipKind::File && firstMissingFile(item))
        return QStringLiteral("Moved or deleted · ") + date;
    if (item.sourceApp)
        return *item.sourceApp + QStringLiteral(" · ") + date;
    return date;
}

QString rowAccessibilityLabel(const ClipItem &item)
{
    QString label = item.preview();
    if (item.sourceApp)
        label += QStringLiteral(", from ") + *item.sourceApp;
    if (item.pinned)
        label += QStringLiteral(", pinned");
    return label;
}

bool showsPinBadge(const ClipItem &item)
{
    return item.kind != ClipKind::Image && item.pinned && item.label.has_value();
}

QList<RowTileLook> rowTiles(const ClipItem &item, bool selected, bool copied)
{
    // The checkmark needs both flags, while the help text changes to "Copied" on the copied flag
    // alone.
    const bool checkmark = copied && selected;
    QList<RowTileLook> tiles;
    tiles.append({RowAction::Copy, checkmark ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
        false, checkmark, copied ? QStringLiteral("Copied") : QStringLiteral("Copy"), selected});
    if (item.kind == ClipKind::Text && item.pinned)
        tiles.append(
            {RowAction::Edit, QStringLiteral("pencil"), false, false, QStringLiteral("Edit"), selected});
    if (item.kind == ClipKind::Image)
        tiles.append({RowAction::AddToCanvas, QStringLiteral("sidebar.left"), false, false,
            QStringLiteral("Add to Canvas"), selected});
    // The one tile that can show on an unselected row: a pinned item keeps it visible.
    tiles.append(
        {RowAction::TogglePin, item.pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"), item.pinned,
            false, item.pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"), item.pinned || selected});
    return tiles;
}

bool rowTilesTakeInput(const ClipItem &item, bool selected)
{
    // Follows the tiles' visibility: a pinned row shows its pin tile even when unselected, so that
    // tile must be clickable.
    return selected || item.pinned;
}

RowFrameStyle rowFrameStyle(bool selected, bool increasedContrast)
{
    if (selected)
        return increasedContrast ? RowFrameStyle {0.02, 0.95, 2} : RowFrameStyle {0.14, 0.28, 1};
    return increasedContrast ? RowFrameStyle {0.5, 0.3, 1} : RowFrameStyle {0.28, 0.08, 1};
}
