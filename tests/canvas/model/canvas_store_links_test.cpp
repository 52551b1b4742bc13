/*
 * Follows a link card from its address to its finished preview. addLink filters and normalises the
 * address and places the card, and a preview arrives later through storeLinkPreview, either called
 * directly or after a fetch from a local test server. Because the card can be edited, deleted or
 * undone in the meantime, the tests check what a late preview may still change. Fetches make no
 * progress until fake.settle() runs the queued work.
 */
#include "canvas_store_support.h"

#include "history/picture_fixtures.h"
#include "test_http_server.h"

#include <QFile>
#include <QImage>

using namespace CanvasTest;
using PictureFixtures::png;

namespace {

// The default 300 x 96 is the size addLink gives a new card, and a stored picture enlarges a card
// only while it still has that size.
CanvasItem link(double w = 300, double h = 96)
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.kind = QStringLiteral("link");
    item.url = QStringLiteral("https://example.com/");
    item.width = w;
    item.height = h;
    return item;
}

const QRectF view(0, 0, 1000, 800);

} // namespace

class CanvasStoreLinksTest : public StoreTest
{
protected:
    void SetUp() override { open(); }
    // Needs at least one item, so tests check the count first wherever the store might be empty.
    const CanvasItem &only() const { return store->items().constFirst(); }
};

TEST_F(CanvasStoreLinksTest, OnlyWebAddressesBecomeLinks)
{
    for (const char *text :
        {"ftp://example.com/file", "file:///etc/hosts", "http:///nohost", "mailto:a@b.c"}) {
        store->addLink(QUrl(QString::fromLatin1(text)), false, view);
        EXPECT_TRUE(store->items().isEmpty()) << text;
    }
    store->addLink(QUrl(QStringLiteral("HTTPS://Example.com/a b")), false, view);
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(only().kind, QStringLiteral("link"));
    // The scheme and host are lowered and the space is percent-encoded before the address is
    // stored.
    EXPECT_EQ(only().url, QStringLiteral("https://example.com/a%20b"));
    EXPECT_EQ(only().rect().size(), QSizeF(300, 96));
    EXPECT_EQ(only().rect().center(), view.center());
    EXPECT_FALSE(only().linkTitle || only().linkImage || only().sourceID || only().text);
    EXPECT_EQ(store->selectedIDs(), QSet<QUuid> {only().id});
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Add"));
    // No preview asked for: nothing is fetched.
    EXPECT_EQ(fake.fakeDispatcher.runGlobal(), 0);
}

TEST_F(CanvasStoreLinksTest, StoredPictureGrowsOnlyACardOfTheFirstSize)
{
    const CanvasItem first = link();
    // A width of 400 stands for a card the user has resized. It receives the picture but keeps its
    // height of 96, while the untouched card grows to 250.
    const CanvasItem resized = link(400, 96);
    store->setItems({first, resized});
    int notices = 0;
    store->onChange = [&] { ++notices; };
    store->storeLinkPreview(first.id, QStringLiteral("Title"), png(90, 60));
    store->storeLinkPreview(resized.id, std::nullopt, png(90, 60));

    const CanvasItem &grown = store->items().at(0);
    EXPECT_EQ(grown.rect().size(), QSizeF(300, 250));
    EXPECT_EQ(grown.linkTitle, QStringLiteral("Title"));
    ASSERT_TRUE(grown.linkImage);
    EXPECT_TRUE(isValidPictureName(*grown.linkImage));
    // Upper-casing the name and restoring the extension changes nothing only if the stem is
    // already upper case.
    EXPECT_EQ(
        *grown.linkImage, grown.linkImage->toUpper().replace(QStringLiteral(".PNG"), QStringLiteral(".png")));
    EXPECT_EQ(TestSupport::readFile(path(*grown.linkImage)), png(90, 60));
    const auto picture = store->linkImage(*grown.linkImage);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(90, 60));

    const CanvasItem &kept = store->items().at(1);
    EXPECT_EQ(kept.rect().size(), QSizeF(400, 96));
    EXPECT_TRUE(kept.linkImage);
    EXPECT_FALSE(kept.linkTitle);
    EXPECT_EQ(notices, 2);
    // Storing a preview notifies and changes the items but registers no undo step of its own.
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(CanvasStoreLinksTest, EmptyOrLatePreviews)
{
    const CanvasItem card = link();
    store->setItems({card});
    int notices = 0;
    store->onChange = [&] { ++notices; };
    const int before = store->changeCount();
    // An empty result leaves the card as it was, yet still counts as a change and notifies once. A
    // preview for an unknown id does neither and writes no file.
    store->storeLinkPreview(card.id, std::nullopt, std::nullopt);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(store->changeCount(), before + 1);
    EXPECT_EQ(only(), card);
    store->storeLinkPreview(QUuid::createUuid(), QStringLiteral("Late"), png(4, 4));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.png")}), QStringList());
}

TEST_F(CanvasStoreLinksTest, UnwritablePictureKeepsTheTitle)
{
    const CanvasItem card = link();
    store->setItems({card});
    // The working folder vanished under the open canvas.
    ASSERT_TRUE(QDir(dir.path()).removeRecursively());
    store->storeLinkPreview(card.id, QStringLiteral("Title"), png(4, 4));
    EXPECT_EQ(only().linkTitle, QStringLiteral("Title"));
    EXPECT_FALSE(only().linkImage);
    // Without a stored picture the card must not grow, or it would reserve room for nothing.
    EXPECT_EQ(only().height, 96);
}

TEST_F(CanvasStoreLinksTest, UndoingAnEarlierEditTakesThePreviewOff)
{
    const CanvasItem card = link();
    store->setItems({card});
    store->setTitle(card.id, QStringLiteral("edited"));
    // Closes the undo step of the title edit, so that the preview arrives after it. Undo then
    // brings back the card as it was before the edit, which had no preview and a height of 96.
    endPass();
    store->storeLinkPreview(card.id, QStringLiteral("Fetched"), png(8, 8));
    ASSERT_EQ(only().linkTitle, QStringLiteral("Fetched"));
    undo.undo();
    EXPECT_FALSE(only().linkTitle);
    EXPECT_FALSE(only().linkImage);
    EXPECT_EQ(only().height, 96);
}

TEST_F(CanvasStoreLinksTest, LinkPicturesAreReadByPlainNamesOnly)
{
    ASSERT_TRUE(TestSupport::writeFile(path(QStringLiteral("A1.png")), png(5, 7)));
    EXPECT_FALSE(store->linkImage(QStringLiteral("../A1.png")));
    EXPECT_FALSE(store->linkImage(QStringLiteral("preview.png")));
    EXPECT_FALSE(store->linkImage(QStringLiteral("missing.png")));
    // A failed read leaves no entry in the cache under the link- key.
    EXPECT_FALSE(store->images().object(QStringLiteral("link-missing.png")));
    ASSERT_TRUE(store->linkImage(QStringLiteral("A1.png")));
    QFile::remove(path(QStringLiteral("A1.png")));
    EXPECT_TRUE(store->linkImage(QStringLiteral("A1.png"))) << "served from the cache";
}

TEST_F(CanvasStoreLinksTest, FetchedPreviewLandsOnTheCard)
{
    TestHttpServer server;
    server.serveHtml(
        "/article", R"(<title>An &quot;article&quot;</title><meta property="og:image" content="/p.png">)");
    // At 1200 x 600 the picture is larger than what is kept: it is stored at 900 x 450, with its
    // proportions intact.
    server.serve("/p.png", {200, {{"Content-Type", "image/png"}}, png(1200, 600)});
    const AllowServer allow(server);

    store->addLink(server.url(QStringLiteral("/article")), true, view);
    const QUuid id = only().id;
    // The first card goes before its fetch has run, and a second card with the same address takes
    // its place. The preview is matched by item id, so the first result finds no card.
    store->deleteItem(id);
    store->addLink(server.url(QStringLiteral("/article")), true, view);
    fake.settle();

    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(only().linkTitle, QStringLiteral("An \"article\""));
    ASSERT_TRUE(only().linkImage);
    EXPECT_EQ(store->linkImage(*only().linkImage)->size(), QSize(900, 450));
    EXPECT_EQ(only().height, 250);
    // The deleted card's preview was dropped: only one picture file was written.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.png")}).size(), 1);
}

TEST_F(CanvasStoreLinksTest, UnsafeAddressesAreNeverFetched)
{
    // No AllowServer is created here, so the server's own address and its localhost form are both
    // refused before a request goes out.
    TestHttpServer server;
    store->addLink(server.url(QStringLiteral("/")), true, view);
    store->addLink(QUrl(QStringLiteral("http://localhost:%1/").arg(server.port())), true, view);
    fake.settle();
    EXPECT_TRUE(server.requests().isEmpty());
    for (const CanvasItem &item : store->items())
        EXPECT_FALSE(item.linkTitle || item.linkImage);
}
