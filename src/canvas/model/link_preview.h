#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkRequest;

// Title and picture of a web page for link cards; the only network requests of a canvas.
// fetch and download block their thread on an event loop of their own: run them off the
// main thread.
namespace LinkPreview {

constexpr qint64 pageLimit = 400'000;
constexpr qint64 pictureLimit = 12'000'000;
constexpr qint64 bufferLimit = 1'000'000;
constexpr int timeoutMilliseconds = 8000;
constexpr int thumbnailSide = 900;
// The most a page's reading may take, its download apart.
constexpr double parseSeconds = 2;
// Remote pictures above this many pixels are refused from their header, before decoding.
constexpr qint64 picturePixelLimit = 50'000'000;
inline constexpr char userAgent[] = "Mozilla/5.0 (Macintosh) Tavelko";

struct Preview
{
    std::optional<QString> title;
    std::optional<QByteArray> picture;

    bool operator==(const Preview &) const = default;
};

enum class Body { Page, Picture };

struct Download
{
    std::optional<QByteArray> data;
    // The charset the response named.
    std::optional<QString> encoding;
};

std::optional<Preview> fetch(const QUrl &url);
// Follows 3xx responses itself, asking the shared ForwardGuard before every request and
// connecting to the address it checked.
Download download(const QNetworkRequest &request, qint64 limit, Body body);
// The page's text in the charset it named, else UTF-8 with replacement characters.
QString parse(const QByteArray &page, const std::optional<QString> &encoding);

bool isSafeHost(const QUrl &url);
// Asked between tags: true once the reading of a page has run out of time.
using Overdue = std::function<bool()>;
// The content of the first meta tag whose property or name is `property`; one linear pass,
// none once overdue.
std::optional<QString> metaContent(const QString &html, const QString &property, const Overdue &overdue = {});
// The text of the first `element` holding 1 to 300 characters and no tag; one linear pass,
// none once overdue.
std::optional<QString> tagText(const QString &html, const QString &element, const Overdue &overdue = {});
QString decodeEntities(const QString &text);
std::optional<QByteArray> thumbnailPNG(const QByteArray &data, int maxPixelSize);

} // namespace LinkPreview
