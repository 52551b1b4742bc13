/*
 * Exercises the pasteboard on Qt's clipboard, its fake counterpart and the mapping from clipboard
 * formats to pasteboard types. The tests follow the change count through clears and writes, which
 * must go up by one for each, and check that offered data is made late and a single time. The Qt
 * tests share the application's one clipboard, so counts are compared with the value read at the
 * start.
 */
#include "platform/fake/fake_pasteboard.h"
#include "platform/linux/qt_pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

TEST(PasteboardTypes, TextAndPasswordHintMapToTheTableTypes)
{
    const QStringList types = PasteboardType::typesForFormats(
        {QStringLiteral("text/plain"), PasteboardType::kdePasswordManagerHint}, true);
    EXPECT_TRUE(types.contains(PasteboardType::string));
    EXPECT_TRUE(types.contains(PasteboardType::concealed));
    EXPECT_FALSE(
        PasteboardType::typesForFormats({PasteboardType::png}, false).contains(PasteboardType::string));
}

TEST(QtPasteboard, OwnWritesCountOnceEachAndBuildOneItem)
{
    QtPasteboard pasteboard;
    const qint64 start = pasteboard.changeCount();
    pasteboard.clearContents();
    EXPECT_EQ(pasteboard.changeCount(), start + 1);
    pasteboard.setData(QByteArray("png-bytes"), PasteboardType::png);
    pasteboard.setData(QByteArray("tiff-bytes"), PasteboardType::tiff);
    // One for the clear and one for each setData: start + 1 + 2. Both types must then be readable
    // together, so the second write adds to the first instead of replacing it.
    EXPECT_EQ(pasteboard.changeCount(), start + 3);
    EXPECT_EQ(pasteboard.data(PasteboardType::png), QByteArray("png-bytes"));
    EXPECT_EQ(pasteboard.data(PasteboardType::tiff), QByteArray("tiff-bytes"));
    EXPECT_FALSE(pasteboard.string().has_value());

    pasteboard.clearContents();
    pasteboard.setString(QStringLiteral("héllo"));
    EXPECT_EQ(pasteboard.string(), QStringLiteral("héllo"));
    // The PNG from before the clear must not shine through behind the new text.
    EXPECT_FALSE(pasteboard.data(PasteboardType::png).has_value());
    EXPECT_TRUE(pasteboard.types().contains(PasteboardType::string));
}

TEST(QtPasteboard, ProvidedDataIsMadeOnlyWhenAskedForAndOnce)
{
    QtPasteboard pasteboard;
    int made = 0;
    pasteboard.clearContents();
    pasteboard.setData(QByteArray("png-bytes"), PasteboardType::png);
    // The provider counts its own runs through made, which therefore has to outlive any read of
    // the offer.
    pasteboard.setDataProvider(PasteboardType::tiff, [&made] {
        ++made;
        return QByteArray("tiff-bytes");
    });
    // A later write keeps the offer without making it.
    pasteboard.setData(QByteArray("x"), QStringLiteral("application/x-other"));
    EXPECT_TRUE(pasteboard.types().contains(PasteboardType::tiff));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(PasteboardType::tiff));
    // Listing the types and asking hasFormat must not run the provider, even though both already
    // report TIFF.
    EXPECT_EQ(made, 0);
    EXPECT_EQ(pasteboard.data(PasteboardType::tiff), QByteArray("tiff-bytes"));
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(PasteboardType::tiff), QByteArray("tiff-bytes"));
    // Two reads, one through the pasteboard and one through the clipboard's mime data, share a
    // single run of the provider.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(pasteboard.data(PasteboardType::png), QByteArray("png-bytes"));
}

TEST(QtPasteboard, OtherWritersAreCountedAndFileUrlsAreLocalOnly)
{
    QtPasteboard pasteboard;
    const qint64 start = pasteboard.changeCount();
    // The clipboard takes ownership in setMimeData, so the test never deletes it.
    auto *mime = new QMimeData();
    mime->setUrls(
        {QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")), QUrl(QStringLiteral("https://example.com/x"))});
    QGuiApplication::clipboard()->setMimeData(mime);
    EXPECT_EQ(pasteboard.changeCount(), start + 1);
    // The web address is dropped and the space in the file name survives.
    EXPECT_EQ(pasteboard.fileURLs(), QList<QUrl> {QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt"))});
}

TEST(FakePasteboard, AnotherApplicationsCopyIsOneChange)
{
    FakePasteboard pasteboard;
    // The bytes form a list with one address per line. Of the three, the two file addresses are
    // kept and the https one is left out.
    pasteboard.copyFromOtherApplication({{PasteboardType::fileURL, "file:///a\r\nhttps://x/y\r\nfile:///b"}});
    EXPECT_EQ(pasteboard.changeCount(), 1);
    EXPECT_EQ(pasteboard.fileURLs().size(), 2);
    pasteboard.clearContents();
    pasteboard.writeFileURLs({QUrl::fromLocalFile(QStringLiteral("/c"))});
    EXPECT_EQ(pasteboard.fileURLs(), QList<QUrl> {QUrl::fromLocalFile(QStringLiteral("/c"))});
}
