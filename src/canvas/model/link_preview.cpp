/*
 * Builds a link's preview by downloading its page, finding a title and a picture address in the
 * markup, and then downloading and shrinking the picture. Both downloads go through download(),
 * which asks ForwardGuard for an address at each hop, pins the request to it and lets a Transfer
 * read the response within a byte limit. The page bytes become text in parse(), and metaContent()
 * and tagText() scan that text forwards under one shared deadline. Calls block until they are
 * done: Transfer runs a local event loop on the calling thread. The guard's replaceable functions
 * are the state shared between calls.
 */
#include "canvas/model/link_preview.h"

#include "canvas/model/canvas_item.h"
#include "canvas/model/forward_guard.h"
#include "history/picture_source.h"
#include "platform/clock.h"
#include "platform/platform.h"

#include <QEventLoop>
#include <QHash>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <memory>

namespace LinkPreview {

namespace {

// Caps what the reply holds before Transfer takes it, so a fast server cannot fill memory ahead of
// the limit check.
constexpr qint64 readBufferSize = 64 * 1024;
// The first request is hop 0, so up to 17 requests are sent; a forward from the last one ends the
// download without data.
constexpr int maxForwards = 16;

QString absolute(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

QNetworkRequest request(const QUrl &url)
{
    QNetworkRequest request(url);
    // Counts time without any progress, not the whole transfer: a slow but steady response does
    // not trip it.
    request.setTransferTimeout(timeoutMilliseconds);
    return request;
}

std::optional<QString> charset(const QString &contentType)
{
    // Takes the value after "charset=", with or without an opening quote, up to a quote, semicolon
    // or space: text/html; charset="utf-8" gives utf-8.
    static const QRegularExpression pattern(
        QStringLiteral(R"re(;\s*charset\s*=\s*"?([^";\s]+))re"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(contentType);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// Reads one response body within its limit, after the final response's headers pass.
class Transfer
{
public:
    // `url` is the address asked for; the reply's own names the checked address it went to.
    Transfer(QNetworkReply &reply, const QUrl &url, qint64 limit, Body body)
        : m_reply(reply)
        , m_url(url)
        , m_limit(limit)
        , m_body(body)
    {
        // Reserves no more than bufferLimit up front, so a large limit does not cost its full size
        // for a small body.
        m_bytes.reserve(std::min(limit, bufferLimit));
    }

    // Set when the response forwards the request to a new address.
    const std::optional<QUrl> &forwardedTo() const { return m_forwardedTo; }

    // Call once per Transfer; the reply must outlive it. The loop is the context of both
    // connections, so they end with it.
    Download run()
    {
        QEventLoop loop;
        QObject::connect(&m_reply, &QNetworkReply::readyRead, &loop, [this] { read(); });
        QObject::connect(&m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply that has already finished will not signal again, and the loop would then never
        // quit.
        if (!m_reply.isFinished())
            loop.exec();
        return finish();
    }

private:
    // Waiting until the headers are judged; Reading while the body is taken; Refused when nothing
    // is to be kept; Full when a page reached its limit and what was read is kept.
    enum class State { Waiting, Reading, Refused, Full };

    void judgeHeaders()
    {
        if (m_state != State::Waiting)
            return;
        // Set first, so each early return below leaves the response refused; only passing every
        // check reaches Reading.
        m_state = State::Refused;
        // Comes before the status check, which would refuse a 3xx response without noting its
        // target.
        if (const auto next = forwarding()) {
            m_forwardedTo = next;
            return;
        }
        const QString contentType = m_reply.header(QNetworkRequest::ContentTypeHeader).toString();
        if (!contentType.isEmpty())
            m_encoding = charset(contentType);
        const QVariant status = m_reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299)
            return;
        // A page without a content type gets the benefit of the doubt. Otherwise the part before
        // the semicolon must contain "html", which admits both text/html and
        // application/xhtml+xml.
        if (m_body == Body::Page && !contentType.isEmpty()
            && !contentType.section(QLatin1Char(';'), 0, 0).contains(QLatin1String("html")))
            return;
        // Refuses an oversized picture before any of its body is read. A page is not judged by its
        // length, since its beginning is enough and read() cuts it.
        const QVariant length = m_reply.header(QNetworkRequest::ContentLengthHeader);
        if (m_body == Body::Picture && length.isValid() && length.toLongLong() > m_limit)
            return;
        m_state = State::Reading;
    }

    // Where a 3xx response sends the request next; a 3xx without a target ends the download.
    std::optional<QUrl> forwarding() const
    {
        const int status = m_reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray location = m_reply.rawHeader("Location");
        if (status / 100 != 3 || location.isEmpty())
            return std::nullopt;
        const QUrl target = QUrl::fromEncoded(location);
        // A relative target resolves against the address asked for, which still has the host name,
        // not against the reply's pinned one. An invalid target gives an empty URL instead of
        // none, so download() takes it as a forward and the guard refuses it.
        return target.isValid() ? std::optional<QUrl>(m_url.resolved(target)) : QUrl();
    }

    void read()
    {
        judgeHeaders();
        // Aborting makes the reply finish, which quits the loop in run().
        if (m_state != State::Reading)
            return m_reply.abort();
        while (m_reply.bytesAvailable() > 0) {
            // Asks for no more than the room left, so `m_bytes` never grows past the limit.
            m_bytes.append(m_reply.read(m_limit - m_bytes.size()));
            if (m_bytes.size() >= m_limit) {
                // Reaching the limit cuts a page but drops a picture, since part of a picture file
                // is of no use.
                m_state = m_body == Body::Page ? State::Full : State::Refused;
                return m_reply.abort();
            }
        }
    }

    Download finish()
    {
        // A response without a body, such as many forwards, may never signal readyRead, so its
        // headers are judged here. For one being read, this takes the bytes that arrived last.
        if (m_state == State::Waiting || m_state == State::Reading)
            read();
        // A page cut short by an error still gives what arrived; a picture must be whole.
        const bool whole = m_reply.error() == QNetworkReply::NoError;
        // A page that times out after 20 KB still yields those 20 KB; a picture that does so
        // yields nothing. Full is tested apart because the abort that set it also left an error on
        // the reply.
        const bool usable = m_state == State::Full
            || (m_state == State::Reading && (whole || (m_body == Body::Page && !m_bytes.isEmpty())));
        return {usable ? std::optional<QByteArray>(m_bytes) : std::nullopt, m_encoding};
    }

    QNetworkReply &m_reply;
    const QUrl m_url;
    std::optional<QUrl> m_forwardedTo;
    const qint64 m_limit;
    const Body m_body;
    State m_state = State::Waiting;
    QByteArray m_bytes;
    std::optional<QString> m_encoding;
};

// The request sent to the checked address itself, so that no second look-up of the name can
// lead elsewhere; the server still gets the name, and a certificate must still prove it.
QNetworkRequest pinned(QNetworkRequest request, const QHostAddress &address)
{
    const QUrl url = request.url();
    // With a literal address the URL already names the destination, so nothing needs replacing.
    if (!QHostAddress(url.host()).isNull())
        return request;
    QUrl direct(url);
    direct.setHost(address.toString());
    request.setUrl(direct);
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    // The port is added only when the URL spells one out: example.org with port 8443 sends
    // "example.org:8443", without a port just "example.org".
    if (url.port() >= 0)
        host += ':' + QByteArray::number(url.port());
    request.setRawHeader("Host", host);
    // TLS would otherwise compare the certificate with the numeric address now in the URL, and a
    // certificate issued for the name would fail.
    request.setPeerVerifyName(url.host());
    // HTTP/2 would name the address, not the host, as the authority.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
}

// In UTF-16 units, counted before trimming and entity decoding; applies to text found by
// tagText().
constexpr qsizetype maxTitleLength = 300;

// Both views point into the page text, which must outlive them. `hasValue` tells a bare name from
// one with an empty value.
struct Attribute
{
    QStringView name;
    QStringView value;
    bool hasValue = false;
};

bool isTagSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
        || c == QLatin1Char('\f');
}

bool isNamed(QStringView name, QStringView wanted)
{
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

// The attributes of a tag from just after its name up to its '>', as HTML reads them; the
// position after the '>', or -1 when the page ends first. Never looks back.
qsizetype readAttributes(QStringView page, qsizetype at, QList<Attribute> &attributes)
{
    const qsizetype size = page.size();
    const auto skipSpace = [&] {
        while (at < size && isTagSpace(page[at]))
            ++at;
    };
    while (true) {
        // A slash between attributes separates them like a space, so a self-closing tag needs no
        // special case.
        while (at < size && (isTagSpace(page[at]) || page[at] == QLatin1Char('/')))
            ++at;
        if (at >= size)
            return -1;
        if (page[at] == QLatin1Char('>'))
            return at + 1;
        Attribute attribute;
        const qsizetype nameStart = at;
        // Takes at least one character before testing, so a stray "=" becomes part of a name and
        // the outer loop still moves forward.
        do
            ++at;
        while (at < size && !isTagSpace(page[at]) && page[at] != QLatin1Char('=')
            && page[at] != QLatin1Char('>') && page[at] != QLatin1Char('/'));
        attribute.name = page.mid(nameStart, at - nameStart);
        skipSpace();
        if (at < size && page[at] == QLatin1Char('=')) {
            ++at;
            skipSpace();
            attribute.hasValue = true;
            // A quoted value runs to the same quote mark, so it may hold spaces, the other quote
            // and '>' without ending the tag. An unquoted one ends at a space or '>' but may
            // contain slashes, as addresses do.
            if (at < size && (page[at] == QLatin1Char('"') || page[at] == QLatin1Char('\''))) {
                const QChar quote = page[at++];
                const qsizetype end = page.indexOf(quote, at);
                if (end < 0)
                    return -1;
                attribute.value = page.mid(at, end - at);
                at = end + 1;
            } else {
                const qsizetype valueStart = at;
                while (at < size && !isTagSpace(page[at]) && page[at] != QLatin1Char('>'))
                    ++at;
                attribute.value = page.mid(valueStart, at - valueStart);
            }
        }
        attributes.append(attribute);
    }
}

// Turns empty text into none, so that the fallbacks in fetch() apply to it.
std::optional<QString> nonEmpty(std::optional<QString> text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

// Looked up with case intact, so a name in capitals is not found and stays as written. The
// non-breaking space becomes a plain one.
const QHash<QString, QChar> &entityNames()
{
    static const QHash<QString, QChar> names {
        {QStringLiteral("amp"), QChar(0x26)},
        {QStringLiteral("quot"), QChar(0x22)},
        {QStringLiteral("apos"), QChar(0x27)},
        {QStringLiteral("lt"), QChar(0x3C)},
        {QStringLiteral("gt"), QChar(0x3E)},
        {QStringLiteral("nbsp"), QChar(0x20)},
        {QStringLiteral("ndash"), QChar(0x2013)},
        {QStringLiteral("mdash"), QChar(0x2014)},
        {QStringLiteral("hellip"), QChar(0x2026)},
        {QStringLiteral("lsquo"), QChar(0x2018)},
        {QStringLiteral("rsquo"), QChar(0x2019)},
        {QStringLiteral("ldquo"), QChar(0x201C)},
        {QStringLiteral("rdquo"), QChar(0x201D)},
        {QStringLiteral("copy"), QChar(0xA9)},
        {QStringLiteral("reg"), QChar(0xAE)},
        {QStringLiteral("trade"), QChar(0x2122)},
        {QStringLiteral("middot"), QChar(0xB7)},
        {QStringLiteral("bull"), QChar(0x2022)},
        {QStringLiteral("laquo"), QChar(0xAB)},
        {QStringLiteral("raquo"), QChar(0xBB)},
        {QStringLiteral("eacute"), QChar(0xE9)},
        {QStringLiteral("egrave"), QChar(0xE8)},
        {QStringLiteral("uuml"), QChar(0xFC)},
        {QStringLiteral("ouml"), QChar(0xF6)},
        {QStringLiteral("auml"), QChar(0xE4)},
    };
    return names;
}

// The character an entity body names, or none to keep the entity as written.
std::optional<QString> entity(const QString &body)
{
    if (!body.startsWith(QLatin1Char('#'))) {
        const auto found = entityNames().constFind(body);
        return found == entityNames().cend() ? std::nullopt : std::optional<QString>(QString(*found));
    }
    // Hexadecimal digits start after "#x", decimal ones after "#": "#x41" and "#65" both give "A".
    const bool hex = body.size() > 1 && (body.at(1) == QLatin1Char('x') || body.at(1) == QLatin1Char('X'));
    bool ok = false;
    const uint code = hex ? body.mid(2).toUInt(&ok, 16) : body.mid(1).toUInt(&ok, 10);
    // Surrogates and values above 0x10FFFF are not characters, so such an entity stays as written.
    if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    const char32_t character = code;
    return QString::fromUcs4(&character, 1);
}

} // namespace

// Gives none when the page itself could not be had. A page that was read gives a Preview even if
// its title, picture or both are missing.
std::optional<Preview> fetch(const QUrl &url)
{
    if (!isWebURL(absolute(url)))
        return std::nullopt;
    QNetworkRequest pageRequest = request(url);
    pageRequest.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(userAgent));
    const Download page = download(pageRequest, pageLimit, Body::Page);
    if (!page.data)
        return std::nullopt;
    const QString html = parse(*page.data, page.encoding);
    Preview preview;
    // Every scan is one linear pass; the clock still bounds the reading as a whole.
    const Clock &clock = *platform().clock;
    // Set after the page download and shared by the scans below, so a slow scan leaves less time
    // for the next. Once it passes, a scan gives none at its next tag; the picture download is not
    // covered.
    const double deadline = clock.monotonic() + parseSeconds;
    const Overdue overdue = [&clock, deadline] { return clock.monotonic() > deadline; };
    preview.title = metaContent(html, QStringLiteral("og:title"), overdue);
    if (!preview.title)
        preview.title = tagText(html, QStringLiteral("title"), overdue);
    auto reference = metaContent(html, QStringLiteral("og:image"), overdue);
    if (!reference)
        reference = metaContent(html, QStringLiteral("twitter:image"), overdue);
    if (reference) {
        // The reference may be relative: "/a.png" on a page of example.org resolves to that host.
        // The result must be a web address again, because the page chose it.
        const QUrl relative(*reference);
        const QUrl pictureURL = relative.isValid() ? url.resolved(relative) : QUrl();
        if (pictureURL.isValid() && isWebURL(absolute(pictureURL))) {
            const Download bytes = download(request(pictureURL), pictureLimit, Body::Picture);
            if (bytes.data)
                preview.picture = thumbnailPNG(*bytes.data, thumbnailSide);
        }
    }
    // The title is decoded once at the end, whichever of the two sources gave it.
    if (preview.title)
        preview.title = decodeEntities(*preview.title);
    return preview;
}

Download download(const QNetworkRequest &request, qint64 limit, Body body)
{
    const ForwardGuard &guard = ForwardGuard::shared();
    QNetworkAccessManager manager;
    QNetworkRequest hop(request);
    // Qt must not follow forwards itself, or the later hops would go out without passing the
    // guard.
    hop.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A proxy would make the connection in place of this program, and the address checked here
    // would no longer be the one connected to.
    manager.setProxy(QNetworkProxy::NoProxy);
    for (int hops = 0; hops <= maxForwards; ++hops) {
        const auto address = guard.destination(hop.url());
        if (!address)
            return {};
        // `hop` keeps the named URL, and pinned() changes a copy: the named one is needed to
        // resolve a relative forward. The reply is declared after the manager and so is destroyed
        // before it.
        const std::unique_ptr<QNetworkReply> reply(manager.get(pinned(hop, *address)));
        reply->setReadBufferSize(readBufferSize);
        Transfer transfer(*reply, hop.url(), limit, body);
        Download result = transfer.run();
        const auto next = transfer.forwardedTo();
        if (!next)
            return result;
        // Changes only the address; the headers and the timeout carry over to the next hop.
        hop.setUrl(*next);
    }
    return {};
}

QString parse(const QByteArray &page, const std::optional<QString> &encoding)
{
    // A declared encoding is tried first. If its name is unknown or the bytes do not fit it, the
    // page is read as UTF-8, where invalid bytes become replacement characters instead of failing.
    if (encoding && encoding->toLower() != QLatin1String("utf-8")) {
        QStringDecoder decoder(encoding->toLatin1().constData(), QStringConverter::Flag::Stateless);
        if (decoder.isValid()) {
            const QString text = decoder.decode(page);
            if (!decoder.hasError())
                return text;
        }
    }
    return QString::fromUtf8(page);
}

// Judges the host as written, without a look-up; what a name resolves to is left to ForwardGuard.
bool isSafeHost(const QUrl &url)
{
    QString host = url.host().toLower();
    // "localhost." is localhost: a fully qualified name's root dot changes nothing.
    while (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    // The suffixes include their dot, so "printer.local" is refused while "notlocal" passes.
    if (host.isEmpty() || host == QLatin1String("localhost") || host.endsWith(QLatin1String(".local"))
        || host.endsWith(QLatin1String(".localhost")) || host.endsWith(QLatin1String(".internal")))
        return false;
    // A colon occurs in a host only when it is an IPv6 address.
    if (host.contains(QLatin1Char(':'))) {
        return host != QLatin1String("::1") && host != QLatin1String("::")
            && !host.startsWith(QLatin1String("fc")) && !host.startsWith(QLatin1String("fd"))
            && !host.startsWith(QLatin1String("fe80"));
    }
    static const QRegularExpression integer(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    QList<qint64> numbers;
    for (const QString &part : host.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 number = part.toLongLong(&ok);
        if (ok && integer.match(part).hasMatch())
            numbers.append(number);
    }
    // Four numeric parts alone do not make an address: "example.10.0.0.1" has them too but
    // contains letters, so it counts as a name.
    const bool dotted = std::all_of(
        host.cbegin(), host.cend(), [](QChar c) { return c.isNumber() || c == QLatin1Char('.'); });
    if (numbers.size() != 4 || !dotted)
        return true;
    const qint64 a = numbers.at(0);
    const qint64 b = numbers.at(1);
    return !(a == 0 || a == 10 || a == 127 || (a == 100 && b >= 64 && b <= 127) || (a == 169 && b == 254)
        || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168));
}

std::optional<QString> metaContent(const QString &html, const QString &property, const Overdue &overdue)
{
    // One pass over the meta tags: a pattern over the whole page would backtrack on every tag.
    const QStringView page(html);
    for (qsizetype at = page.indexOf(u"<meta", 0, Qt::CaseInsensitive); at >= 0;
         at = page.indexOf(u"<meta", at, Qt::CaseInsensitive)) {
        if (overdue && overdue())
            return std::nullopt;
        // Steps past the five characters of the match, so the search always advances. The next
        // character must end the name, or "metadata" would count as a meta tag.
        at += 5;
        if (at < page.size() && !isTagSpace(page[at]) && page[at] != QLatin1Char('/'))
            continue;
        QList<Attribute> attributes;
        at = readAttributes(page, at, attributes);
        // The page ended inside this tag, so no complete tag can follow.
        if (at < 0)
            return std::nullopt;
        // Pages put the key in either "property" or "name", and before or after the content, so
        // the attributes are collected first and then searched in any order.
        const auto named = [&attributes, &property] {
            return std::any_of(attributes.cbegin(), attributes.cend(), [&property](const Attribute &a) {
                return (isNamed(a.name, u"property") || isNamed(a.name, u"name"))
                    && a.value.compare(property, Qt::CaseInsensitive) == 0;
            });
        };
        const auto content = std::find_if(attributes.cbegin(), attributes.cend(),
            [](const Attribute &a) { return isNamed(a.name, u"content") && a.hasValue; });
        // The first tag with the key and a content value decides, even when that value is empty;
        // later ones are not tried.
        if (content != attributes.cend() && named())
            return nonEmpty(content->value.toString());
    }
    return std::nullopt;
}

std::optional<QString> tagText(const QString &html, const QString &element, const Overdue &overdue)
{
    const QString open = QLatin1Char('<') + element;
    const QString close = QStringLiteral("</") + element + QLatin1Char('>');
    const QStringView page(html);
    for (qsizetype at = page.indexOf(open, 0, Qt::CaseInsensitive); at >= 0;
         at = page.indexOf(open, at, Qt::CaseInsensitive)) {
        if (overdue && overdue())
            return std::nullopt;
        // A failed search gives -1, so adding 1 makes 0, which the next check catches. For a title
        // element holding "Hi" at the page's start, the text starts at 7 and ends at 9.
        const qsizetype textStart = page.indexOf(QLatin1Char('>'), at + open.size()) + 1;
        if (textStart <= 0)
            return std::nullopt;
        const qsizetype textEnd = page.indexOf(QLatin1Char('<'), textStart);
        if (textEnd < 0)
            return std::nullopt;
        const qsizetype length = textEnd - textStart;
        // The text must run straight into its own closing tag. An empty or overlong one, or one
        // with another tag inside, is passed over and the search goes on.
        if (length >= 1 && length <= maxTitleLength
            && page.mid(textEnd).startsWith(close, Qt::CaseInsensitive))
            return page.mid(textStart, length).trimmed().toString();
        // Every opening before the next '<' ends at the same '>': none of them can match.
        at = textEnd;
    }
    return std::nullopt;
}

QString decodeEntities(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    // The digit limits keep each number within 32 bits, so the conversion in entity() cannot
    // overflow.
    static const QRegularExpression pattern(
        QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]{2,8});"));
    if (!pattern.isValid())
        return text;
    QString decoded;
    decoded.reserve(text.size());
    qsizetype copied = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        // One pass from left to right, and replaced text is not read again: "&amp;lt;" becomes
        // "&lt;", not "<". `copied` marks how far the source has been taken over.
        const QRegularExpressionMatch match = it.next();
        decoded += QStringView(text).mid(copied, match.capturedStart() - copied);
        // An entity that has no character is put back as it was written.
        decoded += entity(match.captured(1)).value_or(match.captured());
        copied = match.capturedEnd();
    }
    decoded += QStringView(text).mid(copied);
    return decoded;
}

std::optional<QByteArray> thumbnailPNG(const QByteArray &data, int maxPixelSize)
{
    const auto source = PictureSource::fromData(data);
    const auto size = source->pixelSize();
    // Checked before decoding, because a small file can declare huge dimensions. The product is
    // 64-bit: 100000 by 100000 would overflow an int.
    if (!size || qint64(size->width()) * size->height() > picturePixelLimit)
        return std::nullopt;
    const QImage image = source->decode(maxPixelSize);
    if (image.isNull())
        return std::nullopt;
    const QByteArray png = PictureSource::encodePNG(image);
    return png.isEmpty() ? std::nullopt : std::optional<QByteArray>(png);
}

} // namespace LinkPreview
