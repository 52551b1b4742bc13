/*
 * Covers link previews from the address rules up to whole fetches against a local HTTP server. An
 * address is judged by its spelling, then by what its name resolves to, and again at each
 * forwarding. The page is downloaded up to a limit, decoded, and scanned for a title and a picture
 * address, and the picture is downloaded and reduced to a PNG. A failing page gives no preview,
 * while a failing picture only leaves the picture out. Tests that really connect must first permit
 * the local server, because the guard refuses loopback addresses.
 */
#include "canvas/model/forward_guard.h"
#include "canvas/model/link_preview.h"
#include "history/picture_fixtures.h"
#include "platform/fake/fake_platform.h"
#include "test_http_server.h"

#include <QCoreApplication>
#include <QImage>
#include <QNetworkRequest>
#include <QtConcurrent>
#include <gtest/gtest.h>

using namespace LinkPreview;
using PictureFixtures::png;
using PictureFixtures::pngHeader;

namespace {

QImage imageOf(const QByteArray &data)
{
    return QImage::fromData(data);
}

} // namespace

TEST(LinkPreviewHosts, TextualRulesFollowTheTable)
{
    // These rules look only at the spelling of the host; nothing is looked up. That is why the
    // documentation address 2001:db8::1 passes here although the address test below rejects it.
    // Pairs on either side of a range check its edges: 100.64 to 100.127 and 172.16 to 172.31 are
    // refused, their neighbours are not. Names that merely resemble numbers, such as 1.2.3.4.5 or
    // 10.1.2.3.example, count as ordinary names.
    const QList<QPair<const char *, bool>> cases {
        {"http://localhost/", false},
        {"http://LocalHost/", false},
        {"http://localhost./", false},
        {"http://printer.local/", false},
        {"http://dev.localhost/", false},
        {"http://db.internal./", false},
        {"http://10.1.2.3/", false},
        {"http://127.0.0.1/", false},
        {"http://0.0.0.0/", false},
        {"http://100.64.0.1/", false},
        {"http://100.127.255.255/", false},
        {"http://169.254.1.1/", false},
        {"http://172.16.0.1/", false},
        {"http://172.31.9.9/", false},
        {"http://192.168.1.1/", false},
        {"http://127.1/", false}, // the URL type spells shorthand out in full
        {"http://2130706433/", false},
        {"http://[::1]/", false},
        {"http://[::]/", false},
        {"http://[fe80::1]/", false},
        {"http://[fd12::1]/", false},
        {"http://[fc00::1]/", false},
        {"http://100.63.0.1/", true},
        {"http://100.128.0.1/", true},
        {"http://172.15.0.1/", true},
        {"http://172.32.0.1/", true},
        {"http://192.169.1.1/", true},
        {"http://1.2.3.4.5/", true},
        {"http://10.1.2.3.example/", true},
        {"http://[2001:db8::1]/", true},
        {"https://example.com/page", true},
    };
    for (const auto &[url, safe] : cases)
        EXPECT_EQ(isSafeHost(QUrl(QString::fromLatin1(url))), safe) << url;
    // A URL without a host is refused too.
    EXPECT_FALSE(isSafeHost(QUrl(QStringLiteral("file:///etc/passwd"))));
}

TEST(LinkPreviewHosts, GlobalAddresses)
{
    const QList<QPair<const char *, bool>> cases {
        {"93.184.216.34", true},
        {"8.8.8.8", true},
        {"2606:2800:220:1::1", true},
        {"127.0.0.1", false},
        {"10.0.0.5", false},
        {"100.100.1.1", false},
        {"172.20.0.1", false},
        {"192.168.0.1", false},
        {"169.254.169.254", false},
        {"0.1.2.3", false},
        {"192.0.2.1", false},
        {"198.18.0.1", false},
        {"224.0.0.251", false},
        {"255.255.255.255", false},
        {"::1", false},
        {"::", false},
        {"::ffff:127.0.0.1", false},
        {"::ffff:10.0.0.1", false},
        {"::ffff:93.184.216.34", true},
        {"::10.0.0.1", false},
        {"64:ff9b::a00:1", false},
        {"64:ff9b::5db8:d822", true},
        {"2002:c0a8:101::1", false},
        {"fe80::1", false},
        {"fec0::1", false},
        {"fd12::1", false},
        {"ff02::1", false},
        {"2001:db8::1", false},
        {"::ffff:0:7f00:1", false},
        {"::ffff:0:a00:1", false},
        {"::ffff:0:5db8:d822", true},
        {"64:ff9b:1::a00:1", false},
        {"64:ff9b:1::5db8:d822", false},
        // Benchmarking, ORCHIDv2, documentation and the 6to4 relay anycast, with neighbours
        // that stay global.
        {"2001:2::1", false},
        {"2001:2:0:ffff::1", false},
        {"2001:2:1::1", true},
        {"2001:20::1", false},
        {"2001:2f:ffff::1", false},
        {"2001:30::1", true},
        {"3fff::1", false},
        {"3fff:fff::1", false},
        {"3fff:1000::1", true},
        {"192.88.99.1", false},
        {"192.88.98.1", true},
        {"2002:c058:6301::1", false},
    };
    // The text is parsed first, so what is tested is the numeric address and not its notation.
    for (const auto &[address, global] : cases)
        EXPECT_EQ(isGlobalAddress(QHostAddress(QString::fromLatin1(address))), global) << address;
}

TEST(LinkPreviewHosts, RealGuardRefusesEveryUnsafeAddress)
{
    const ForwardGuard &guard = ForwardGuard::shared();
    // The same loopback address appears in decimal, hexadecimal, octal and shortened form, and
    // inside IPv6 addresses, because all of them reach the same machine. The last two entries fail
    // for other reasons: one has a public address but the wrong scheme, the other has no host.
    for (const char *url : {"http://127.1/", "http://2130706433/", "http://0x7f.1/", "http://017700000001/",
             "http://localhost./", "http://LOCALHOST/", "http://[::ffff:127.0.0.1]/",
             "http://[::ffff:7f00:1]/", "http://[::ffff:192.168.1.1]/", "http://[fe80::1%25eth0]/",
             "http://[ff02::1]/", "http://224.0.0.1/", "http://169.254.169.254/latest",
             "http://[64:ff9b::7f00:1]/", "http://[2002:7f00:1::]/", "http://[2001:db8::1]/",
             "ftp://93.184.216.34/", "http:///nohost"})
        EXPECT_FALSE(guard.allows(QUrl(QString::fromLatin1(url)))) << url;
}

TEST(LinkPreviewHosts, GuardJudgesWhatNamesResolveTo)
{
    // Lookups are answered from this table, so the test needs no network and the answers are
    // fixed.
    const ScopedResolver resolver([](const QString &host) -> QList<QHostAddress> {
        if (host == QLatin1String("public.example"))
            return {QHostAddress(QStringLiteral("93.184.216.34"))};
        if (host == QLatin1String("intranet.example"))
            return {QHostAddress(QStringLiteral("10.0.0.5"))};
        // One public and one loopback answer: a single refused address refuses the whole name,
        // since a connection might use either.
        if (host == QLatin1String("mixed.example"))
            return {QHostAddress(QStringLiteral("93.184.216.34")), QHostAddress(QStringLiteral("::1"))};
        if (host == QLatin1String("mapped.example"))
            return {QHostAddress(QStringLiteral("::ffff:192.168.0.7"))};
        // An empty list means that the name is unknown. The guard has to refuse it explicitly, as
        // a plain check that every address is global would pass on an empty list.
        return {};
    });
    const ForwardGuard &guard = ForwardGuard::shared();
    EXPECT_TRUE(guard.allows(QUrl(QStringLiteral("https://public.example/a"))));
    for (const char *host : {"intranet.example", "mixed.example", "mapped.example", "unknown.example"})
        EXPECT_FALSE(guard.allows(QUrl(QStringLiteral("https://%1/").arg(QLatin1String(host))))) << host;
}

TEST(LinkPreviewParsing, MetaContentFindsBothOrders)
{
    struct Case
    {
        const char *html;
        std::optional<QString> content;
    };
    // The value is returned raw, with entities undecoded and spaces kept; cleaning up is left to
    // later steps. An empty value counts as absent, which lets a caller fall back to another
    // source. Name and content must come from the same tag, so a meta with only a name followed by
    // one with only content gives nothing. Matching ignores case and accepts unquoted values, but
    // whole names only: neither data-name nor metadata qualifies.
    const QList<Case> cases {
        {R"(<meta property="og:title" content="Hello &amp; more">)", QStringLiteral("Hello &amp; more")},
        {R"(<meta content="Content first" property="og:title">)", QStringLiteral("Content first")},
        {R"(<META NAME='OG:TITLE' CONTENT='Capitals'>)", QStringLiteral("Capitals")},
        {R"(<meta name="og:title" content="  spaced  ">)", QStringLiteral("  spaced  ")},
        {R"(<meta property="og:title" content="">)", std::nullopt},
        {R"(<meta property="og:titlex" content="other">)", std::nullopt},
        {R"(<meta property="ogXtitle" content="dot is literal">)", std::nullopt},
        {"<p>no meta</p>", std::nullopt},
        {R"(<meta data-name="og:title" content="other attribute">)", std::nullopt},
        {R"(<metadata property="og:title" content="not a meta tag">)", std::nullopt},
        {R"(<meta property=og:title content=unquoted>)", QStringLiteral("unquoted")},
        {R"(<meta property="og:title"><meta content="no name">)", std::nullopt},
        {R"(<meta property="og:title" content="unclosed)", std::nullopt},
        {R"(<meta name="x" content="a"><meta name="og:title" content="second">)", QStringLiteral("second")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(metaContent(QString::fromUtf8(c.html), QStringLiteral("og:title")), c.content) << c.html;
}

// The scans look at the clock between tags, and give up once the reading is overdue.
TEST(LinkPreviewParsing, ReadingStopsWhenOverdue)
{
    QString page;
    // Each round adds a meta tag that does not match and a title that is never closed, so both
    // scans have to pass 50 false starts before the real value.
    for (int i = 0; i < 50; ++i)
        page += QStringLiteral("<meta name=\"x\" content=\"y\"><title>");
    page += QStringLiteral("<meta name=\"og:title\" content=\"late\"><title>late</title>");
    int looks = 0;
    const auto overdueAfter = [&looks](int allowed) {
        looks = 0;
        return [&looks, allowed] { return ++looks > allowed; };
    };
    // A hundred looks are enough to reach the value behind the 50 fillers.
    EXPECT_EQ(metaContent(page, QStringLiteral("og:title"), overdueAfter(100)), QStringLiteral("late"));
    EXPECT_EQ(metaContent(page, QStringLiteral("og:title"), overdueAfter(10)), std::nullopt);
    // Ten looks were allowed and the eleventh said stop. A higher count would mean that the scan
    // went on after being told to give up.
    EXPECT_EQ(looks, 11);
    EXPECT_EQ(tagText(page, QStringLiteral("title"), overdueAfter(100)), QStringLiteral("late"));
    EXPECT_EQ(tagText(page, QStringLiteral("title"), overdueAfter(10)), std::nullopt);
}

TEST(LinkPreviewParsing, TitleElement)
{
    // Attributes on the tag are accepted and the surrounding white space is trimmed.
    EXPECT_EQ(tagText(QStringLiteral("<title lang=en>\n  A page \n</title>"), QStringLiteral("title")),
        QStringLiteral("A page"));
    EXPECT_EQ(
        tagText(QStringLiteral("<TITLE>Caps</TITLE>"), QStringLiteral("title")), QStringLiteral("Caps"));
    // An empty title is a result, unlike a missing one: the optional holds an empty string.
    EXPECT_EQ(tagText(QStringLiteral("<title>   </title>"), QStringLiteral("title")), QString());
    // Text containing another tag is not taken as a title.
    EXPECT_EQ(tagText(QStringLiteral("<title>a<b>c</title>"), QStringLiteral("title")), std::nullopt);
    // 300 characters is the longest title accepted. With one more the title is dropped altogether
    // and not shortened.
    const QString longest(300, QLatin1Char('x'));
    EXPECT_EQ(tagText(QStringLiteral("<title>%1</title>").arg(longest), QStringLiteral("title")), longest);
    EXPECT_EQ(
        tagText(QStringLiteral("<title>%1y</title>").arg(longest), QStringLiteral("title")), std::nullopt);
}

TEST(LinkPreviewParsing, EntitiesFollowTheTable)
{
    // Entities that cannot be decoded stay as they were written: unknown names, names in the wrong
    // case, a missing semicolon, surrogate code points such as D800, and numbers beyond 10FFFF, of
    // which 1114112 is the first in decimal. The last row shows a single pass: &amp;lt; becomes
    // &lt; and is not decoded again into a bracket.
    const QList<QPair<QString, QString>> cases {
        {QStringLiteral("no entities"), QStringLiteral("no entities")},
        {QStringLiteral("Fish &amp; Chips"), QStringLiteral("Fish & Chips")},
        {QStringLiteral("&lt;b&gt; &quot;q&quot; &apos;s&apos;"), QStringLiteral("<b> \"q\" 's'")},
        {QStringLiteral("a&nbsp;b"), QStringLiteral("a b")},
        {QStringLiteral("&#65;&#x42;&#X43;"), QStringLiteral("ABC")},
        {QStringLiteral("&ndash;&mdash;&hellip;&copy;&trade;&eacute;&auml;"),
            QStringLiteral("\u2013\u2014\u2026\u00A9\u2122\u00E9\u00E4")},
        {QStringLiteral("&#x1F600;"), QStringLiteral("\U0001F600")},
        {QStringLiteral("&hearts; &AMP; &xD800;"), QStringLiteral("&hearts; &AMP; &xD800;")},
        {QStringLiteral("&#xD800; &#x110000; &#1114112;"), QStringLiteral("&#xD800; &#x110000; &#1114112;")},
        {QStringLiteral("&amp lone & and &;"), QStringLiteral("&amp lone & and &;")},
        {QStringLiteral("&amp;lt;"), QStringLiteral("&lt;")},
    };
    for (const auto &[text, decoded] : cases)
        EXPECT_EQ(decodeEntities(text), decoded) << text.toStdString();
}

TEST(LinkPreviewParsing, PageTextDecodesItsCharset)
{
    // The byte E9 is é in windows-1252 but incomplete in UTF-8, so the named charset decides the
    // result.
    EXPECT_EQ(parse(QByteArray("caf\xe9"), QStringLiteral("windows-1252")), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(parse(QByteArray("caf\xc3\xa9"), QStringLiteral("UTF-8")), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(parse(QByteArray("caf\xc3\xa9"), std::nullopt), QStringLiteral("caf\u00e9"));
    // An unknown charset is read as UTF-8, as is a missing one. Bytes that do not fit become
    // replacement characters and the rest of the text is kept.
    EXPECT_EQ(
        parse(QByteArray("caf\xe9!"), QStringLiteral("x-no-such-charset")), QStringLiteral("caf\uFFFD!"));
    EXPECT_EQ(parse(QByteArray("\xff\xfe"), std::nullopt), QStringLiteral("\uFFFD\uFFFD"));
}

TEST(LinkPreviewPicture, ThumbnailIsAReducedPng)
{
    const auto wide = thumbnailPNG(png(2000, 1000), 900);
    ASSERT_TRUE(wide);
    EXPECT_TRUE(wide->startsWith("\x89PNG"));
    // The longer side is brought down to 900 and the other follows in proportion: 1000 × 900 /
    // 2000 = 450.
    EXPECT_EQ(imageOf(*wide).size(), QSize(900, 450));
    const auto small = thumbnailPNG(png(120, 80), 900);
    ASSERT_TRUE(small);
    // A picture already within the limit keeps its size; it is not enlarged.
    EXPECT_EQ(imageOf(*small).size(), QSize(120, 80));
    EXPECT_FALSE(thumbnailPNG(QByteArray("not a picture"), 900));
    EXPECT_FALSE(thumbnailPNG(QByteArray(), 900));
}

TEST(LinkPreviewPicture, HugeHeadersAreRefusedBeforeDecoding)
{
    // A few bytes that claim 100,000 × 100,000 pixels must not be decoded at all.
    EXPECT_FALSE(thumbnailPNG(pngHeader(100000, 100000), 900));
    // This one claims 50,010,000 pixels, far fewer than the first, and is refused as well.
    EXPECT_FALSE(thumbnailPNG(pngHeader(10000, 5001), 900));
}

// Gives each test its own server and permission to reach it. The permission is declared after the
// server because it is built from it, and members are built in order and destroyed in reverse.
class LinkPreviewNetworkTest : public ::testing::Test
{
protected:
    // The reading of a page is timed on its clock.
    FakePlatform fake;
    TestHttpServer server;
    AllowServer allow {server};

    // Calls download directly, without the checks fetch makes on status and content type, so tests
    // can look at the raw bytes, the limit and the encoding.
    Download fetchBody(const QByteArray &path, qint64 limit, Body body)
    {
        return download(QNetworkRequest(server.url(QString::fromLatin1(path))), limit, body);
    }
};

TEST_F(LinkPreviewNetworkTest, PageTitleAndPicture)
{
    server.serveHtml("/page", R"(<html><head>
        <meta property="og:title" content="Caf&eacute; &amp; Bar &#8212; Home">
        <meta name="twitter:image" content="/other.png">
        <meta content="/pic.png" property="og:image">
        <title>Fallback</title></head></html>)");
    server.serve("/pic.png", {200, {{"Content-Type", "image/png"}}, png(1800, 1200)});
    const auto preview = fetch(server.url(QStringLiteral("/page")));
    ASSERT_TRUE(preview);
    // The title arrives with its entities decoded, both the named ones and the numeric 8212, which
    // is the long dash. It wins over the title element.
    EXPECT_EQ(preview->title, QStringLiteral("Caf\u00e9 & Bar \u2014 Home"));
    ASSERT_TRUE(preview->picture);
    // 1800 × 1200 reduced to a longest side of 900 is 900 × 600.
    EXPECT_EQ(imageOf(*preview->picture).size(), QSize(900, 600));
    // The page names two pictures and og:image is preferred although it comes second. The other
    // one must not even be requested.
    EXPECT_FALSE(server.wasRequested("/other.png"));
    ASSERT_EQ(server.requests().size(), 2);
    // The first request is for the page and carries the preview's own user agent; the second is
    // for the picture and does not.
    EXPECT_EQ(server.requests().at(0).userAgent, QByteArray(userAgent));
    EXPECT_NE(server.requests().at(1).userAgent, QByteArray(userAgent));
}

TEST_F(LinkPreviewNetworkTest, TitleElementAndNoPicture)
{
    server.serveHtml(
        "/plain", "<title>  Just &lt;a&gt; title </title><meta property=\"og:title\" content=\"\">");
    const auto preview = fetch(server.url(QStringLiteral("/plain")));
    ASSERT_TRUE(preview);
    // The empty og:title counts as absent, so the title element is used, trimmed and with its
    // entities decoded.
    EXPECT_EQ(preview->title, QStringLiteral("Just <a> title"));
    EXPECT_FALSE(preview->picture);
}

TEST_F(LinkPreviewNetworkTest, PicturesThatFailLeaveTheTitle)
{
    // Four ways to lose the picture: data that is not an image, an address nothing is served at, a
    // private address and a scheme other than HTTP. The page itself was read, so its title has to
    // survive each one.
    server.serveHtml("/broken", R"(<title>T</title><meta property="og:image" content="/junk.png">)");
    server.serve("/junk.png", {200, {{"Content-Type", "image/png"}}, "not a png"});
    server.serveHtml("/missing", R"(<title>T</title><meta property="og:image" content="/gone.png">)");
    server.serveHtml(
        "/unsafe", R"(<title>T</title><meta property="og:image" content="http://10.0.0.1/p.png">)");
    server.serveHtml(
        "/ftp", R"(<title>T</title><meta property="og:image" content="ftp://example.com/p.png">)");
    for (const char *path : {"/broken", "/missing", "/unsafe", "/ftp"}) {
        const auto preview = fetch(server.url(QString::fromLatin1(path)));
        ASSERT_TRUE(preview) << path;
        EXPECT_EQ(preview->title, QStringLiteral("T")) << path;
        EXPECT_FALSE(preview->picture) << path;
    }
}

TEST_F(LinkPreviewNetworkTest, RelativePictureResolvesAgainstTheRequestedAddress)
{
    // The page is requested under /a but served from /b, and a picture with the same file name
    // exists in both places. Their different sizes show which one was used.
    server.redirect("/a/start", "/b/page");
    server.serveHtml("/b/page", R"(<meta property="og:image" content="pic.png">)");
    server.serve("/a/pic.png", {200, {{"Content-Type", "image/png"}}, png(40, 30)});
    server.serve("/b/pic.png", {200, {{"Content-Type", "image/png"}}, png(10, 10)});
    const auto preview = fetch(server.url(QStringLiteral("/a/start")));
    ASSERT_TRUE(preview);
    // A page without any title still gives a preview, with the title left empty.
    EXPECT_FALSE(preview->title);
    ASSERT_TRUE(preview->picture);
    EXPECT_EQ(imageOf(*preview->picture).size(), QSize(40, 30));
    EXPECT_TRUE(server.wasRequested("/b/page"));
    EXPECT_FALSE(server.wasRequested("/b/pic.png"));
}

TEST_F(LinkPreviewNetworkTest, ForwardingIsJudgedAtEveryHop)
{
    server.serveHtml("/target", "<title>Reached</title>");
    // Two kinds of forwarding in a row show that following them does not depend on one status
    // code.
    server.redirect("/one", "/two", 301);
    server.redirect("/two", "/target", 307);
    auto reached = fetch(server.url(QStringLiteral("/one")));
    ASSERT_TRUE(reached);
    EXPECT_EQ(reached->title, QStringLiteral("Reached"));

    // This is the very server the test may reach, but named localhost. The name is refused by its
    // spelling, so it does not help that the server is permitted.
    const QByteArray local = "http://localhost:" + QByteArray::number(server.port()) + "/target";
    for (const QByteArray &location :
        {QByteArray("http://10.0.0.1/"), QByteArray("http://169.254.169.254/"), QByteArray("http://[::1]/"),
            local, QByteArray("ftp://example.com/"), QByteArray("file:///etc/passwd")}) {
        server.redirect("/hop", "/away");
        // The bad address sits behind a second hop, so a check made only on the first address or
        // the first forwarding would miss it.
        server.redirect("/away", location);
        EXPECT_FALSE(fetch(server.url(QStringLiteral("/hop")))) << location.constData();
    }
    // Three requests for the good chain and two for each of the six bad ones, /hop and /away. A
    // refused address that was contacted on this server would raise the total.
    EXPECT_EQ(server.requests().size(), 3 + 6 * 2);

    // A page that forwards to itself has to end in a refusal and not run forever, and a forwarding
    // without a target has nowhere to go.
    server.redirect("/loop", "/loop");
    server.serve("/nowhere", {302, {}, {}});
    EXPECT_FALSE(fetch(server.url(QStringLiteral("/loop"))));
    EXPECT_FALSE(fetch(server.url(QStringLiteral("/nowhere"))));
}

TEST_F(LinkPreviewNetworkTest, PagesMustBeHtmlAndSucceed)
{
    // The type must be HTML or XHTML, compared with its case, so text/HTML is refused. A response
    // without any type is accepted, since its content may still be a page.
    server.serve("/text", {200, {{"Content-Type", "text/plain"}}, "<title>Text</title>"});
    server.serve("/upper", {200, {{"Content-Type", "text/HTML"}}, "<title>Upper</title>"});
    server.serve("/untyped", {200, {}, "<title>Untyped</title>"});
    server.serve("/xhtml", {200, {{"Content-Type", "application/xhtml+xml"}}, "<title>X</title>"});
    server.serve("/error", {500, {{"Content-Type", "text/html"}}, "<title>Error</title>"});
    server.serve("/empty", {204, {{"Content-Type", "text/html"}}, {}});
    EXPECT_FALSE(fetch(server.url(QStringLiteral("/text"))));
    EXPECT_FALSE(fetch(server.url(QStringLiteral("/upper"))));
    EXPECT_FALSE(fetch(server.url(QStringLiteral("/error"))));
    EXPECT_FALSE(fetch(server.url(QStringLiteral("/nothing-here"))));
    EXPECT_EQ(
        fetch(server.url(QStringLiteral("/untyped"))).value_or(Preview {}).title, QStringLiteral("Untyped"));
    EXPECT_EQ(fetch(server.url(QStringLiteral("/xhtml"))).value_or(Preview {}).title, QStringLiteral("X"));
    // A successful but empty page gives a preview with nothing in it, which is different from no
    // preview.
    EXPECT_EQ(fetch(server.url(QStringLiteral("/empty"))), Preview {});
}

TEST_F(LinkPreviewNetworkTest, CharsetOfTheResponse)
{
    // FC is ü in ISO-8859-1. The same byte under an unknown charset is read as UTF-8, where it is
    // invalid and becomes the replacement character.
    server.serve(
        "/latin", {200, {{"Content-Type", "text/html; charset=ISO-8859-1"}}, "<title>Z\xfcrich</title>"});
    server.serve(
        "/odd", {200, {{"Content-Type", "text/html; charset=x-unknown"}}, "<title>Z\xfcrich</title>"});
    EXPECT_EQ(fetch(server.url(QStringLiteral("/latin")))->title, QStringLiteral("Z\u00fcrich"));
    EXPECT_EQ(fetch(server.url(QStringLiteral("/odd")))->title, QStringLiteral("Z\uFFFDrich"));
    const Download named = fetchBody("/latin", pageLimit, Body::Page);
    // The charset is reported as the server wrote it; the decoding step is what interprets it.
    EXPECT_EQ(named.encoding, QStringLiteral("ISO-8859-1"));
}

TEST_F(LinkPreviewNetworkTest, ByteLimits)
{
    const QByteArray page = "<html>" + QByteArray(500'000, 'p');
    server.serve("/long", {200, {{"Content-Type", "text/html"}}, page});
    // The final false keeps the server from announcing a length, so the limit has to be applied
    // while the bytes arrive.
    server.serve("/long-unannounced", {200, {{"Content-Type", "text/html"}}, page, false});
    server.serve("/at-limit", {200, {}, QByteArray(pictureLimit, 'x')});
    server.serve("/at-limit-unannounced", {200, {}, QByteArray(pictureLimit, 'x'), false});
    server.serve("/below-limit", {200, {}, QByteArray(pictureLimit - 1, 'x')});
    server.serve("/empty", {200, {}, {}});

    for (const char *path : {"/long", "/long-unannounced"}) {
        const Download cut = fetchBody(path, pageLimit, Body::Page);
        ASSERT_TRUE(cut.data) << path;
        // A page over the limit is cut and used, because what matters usually stands near its
        // start.
        EXPECT_EQ(*cut.data, page.left(pageLimit)) << path;
    }
    // A picture is refused as soon as it reaches the limit, not only beyond it: one byte less
    // passes. Unlike a page it is not cut, since part of a picture is no use as a thumbnail.
    EXPECT_FALSE(fetchBody("/at-limit", pictureLimit, Body::Picture).data);
    EXPECT_FALSE(fetchBody("/at-limit-unannounced", pictureLimit, Body::Picture).data);
    const Download below = fetchBody("/below-limit", pictureLimit, Body::Picture);
    ASSERT_TRUE(below.data);
    EXPECT_EQ(below.data->size(), pictureLimit - 1);
    const Download empty = fetchBody("/empty", pictureLimit, Body::Picture);
    ASSERT_TRUE(empty.data);
    // An empty body is a completed download with no bytes, distinct from a refused one, which has
    // no data at all.
    EXPECT_TRUE(empty.data->isEmpty());
}

TEST_F(LinkPreviewNetworkTest, AnnouncedLengthAboveTheLimitIsNotRead)
{
    // The body is short, but the announced length alone refuses the picture.
    TestHttpServer::Response lying {200, {{"Content-Length", "12000001"}}, "tiny", false};
    server.serve("/big", lying);
    EXPECT_FALSE(fetchBody("/big", pictureLimit, Body::Picture).data);
}

TEST_F(LinkPreviewNetworkTest, BodiesCutShortByTheServer)
{
    // The server promises 1000 bytes, sends 500 and stops. A page keeps what arrived, while a
    // picture counts only when it is complete.
    server.serve("/short", {200, {{"Content-Length", "1000"}}, QByteArray(500, 'h'), false});
    const Download page = fetchBody("/short", pageLimit, Body::Page);
    ASSERT_TRUE(page.data);
    EXPECT_EQ(page.data->size(), 500);
    EXPECT_FALSE(fetchBody("/short", pictureLimit, Body::Picture).data);
}

TEST_F(LinkPreviewNetworkTest, AServerThatStallsTimesOut)
{
    TestHttpServer::Response stalling {200, {{"Content-Type", "text/html"}}, QByteArray(1000, 's')};
    // The server goes silent after 300 of the 1000 bytes. The 300 further down is unrelated: it is
    // the timeout in milliseconds.
    stalling.stallAfter = 300;
    server.serve("/stall", stalling);
    // The fetch's own requests wait 8 seconds; a shorter wait shows the same path.
    QNetworkRequest request(server.url(QStringLiteral("/stall")));
    request.setTransferTimeout(300);
    const Download page = download(request, pageLimit, Body::Page);
    ASSERT_TRUE(page.data);
    // The bytes received before the timeout are kept for a page. The same stall makes the picture
    // fail.
    EXPECT_EQ(page.data->size(), 300);
    EXPECT_FALSE(download(request, pictureLimit, Body::Picture).data);
}

TEST_F(LinkPreviewNetworkTest, FetchRunsOnAWorkerThread)
{
    server.serveHtml("/page", "<title>From a worker</title>");
    // The address is worked out on the test's thread and handed over by value, so the worker does
    // not touch the server object.
    QFuture<std::optional<Preview>> result
        = QtConcurrent::run([url = server.url(QStringLiteral("/page"))] { return fetch(url); });
    // The test's own event loop has to keep turning while the worker waits, so that the server can
    // answer. Asking for the result straight away would block this thread.
    while (!result.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(result.result());
    EXPECT_EQ(result.result()->title, QStringLiteral("From a worker"));
}

TEST(LinkPreviewNetwork, RefusedHostsAreNeverAsked)
{
    FakePlatform fake;
    TestHttpServer server;
    server.serveHtml("/page", "<title>Secret</title>");
    // No permission is given in this test, so the loopback server is refused both by address and
    // by name. The empty request log shows that refusal happens before any connection.
    EXPECT_FALSE(fetch(server.url(QStringLiteral("/page"))));
    EXPECT_FALSE(fetch(QUrl(QStringLiteral("http://localhost:%1/page").arg(server.port()))));
    EXPECT_TRUE(server.requests().isEmpty());
}

// A name that answers a public address to the check and a private one afterwards must not
// reach the private one: the request connects to the address that was checked.
TEST(LinkPreviewNetwork, ANameIsLookedUpOnceAndTheCheckedAddressIsTheOneConnected)
{
    FakePlatform fake;
    TestHttpServer checked;
    // A second loopback address stands for the private machine. The port check makes sure that it
    // is really listening, as otherwise an empty request log would prove nothing.
    TestHttpServer internal(QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_NE(internal.port(), 0);
    checked.serveHtml("/page", "<title>Checked</title>");
    checked.redirect("/hop", "/page");
    internal.serveHtml("/page", "<title>Internal</title>");
    const quint16 port = checked.port();
    ForwardGuard::shared().setAddressRule([port](const QHostAddress &address, int to) {
        return address == QHostAddress(QHostAddress::LocalHost) && to == port;
    });
    int lookUps = 0;
    const ScopedResolver resolver([&lookUps](const QString &host) -> QList<QHostAddress> {
        if (host != QLatin1String("rebind.example"))
            return {};
        // The first lookup gives the permitted address and each later one the other, until a test
        // resets the counter.
        return {QHostAddress(QString::fromLatin1(lookUps++ == 0 ? "127.0.0.1" : "127.0.0.2"))};
    });
    const auto at = [port](const char *path) {
        return QUrl(QStringLiteral("http://rebind.example:%1%2").arg(port).arg(QLatin1String(path)));
    };
    const auto preview = fetch(at("/page"));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->title, QStringLiteral("Checked"));
    // A second lookup at connection time would have received the other address, so the count must
    // stay at one.
    EXPECT_EQ(lookUps, 1);
    // The connection goes to the checked address, but the request still carries the original name,
    // which servers use to choose a site.
    EXPECT_EQ(checked.requests().last().host, "rebind.example:" + QByteArray::number(port));

    // The forwarded hop looks the name up again, gets the private answer and is refused.
    lookUps = 0;
    EXPECT_FALSE(fetch(at("/hop")));
    EXPECT_EQ(lookUps, 2);
    // One request for /page in the first fetch and one for /hop in the second; the forwarded /page
    // was not asked for.
    EXPECT_EQ(checked.requests().size(), 2);
    EXPECT_TRUE(internal.requests().isEmpty());
    // The guard is shared by the whole process, so the rule is removed to keep it out of other
    // tests.
    ForwardGuard::shared().setAddressRule({});
}
