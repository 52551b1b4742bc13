/*
 * Checks what the history store puts on the pasteboard for text, file and picture entries. Each
 * test hands writeToPasteboard an entry built by hand, then reads the fake pasteboard back as
 * types, text, file URLs or bytes. The entries are not added to the store first, so the picture
 * tests need just a file of the right name in its images folder.
 */
#include "history/history_fixtures.h"
#include "history/history_store.h"
#include "history/picture_fixtures.h"
#include "platform/fake/fake_platform.h"
#include "platform/pasteboard.h"
#include "test_support.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

class WriteToPasteboardTest : public ::testing::Test
{
protected:
    // Built from top to bottom and destroyed in reverse, so the data folder and the platform are
    // there before the store opens and outlast it.
    ScratchHistoryHome home;
    FakePlatform fake;
    HistoryStore store;
};

} // namespace

TEST_F(WriteToPasteboardTest, TextAndFilesReplaceWhatWasThere)
{
    fake.fakePasteboard.copyFromOtherApplication({{PasteboardType::png, "old"}});
    // An entry without text still replaces the old PNG, leaving an empty string.
    store.writeToPasteboard(clipItem(ClipKind::Text, std::nullopt));
    EXPECT_EQ(fake.fakePasteboard.types(), QStringList {PasteboardType::string});
    EXPECT_EQ(fake.fakePasteboard.string(), QString());

    // The blank line between the first two paths gives no URL: four lines, three URLs.
    store.writeToPasteboard(clipItem(ClipKind::File, QStringLiteral("/a/one.txt\n\n/b/two.png\n/c/three")));
    EXPECT_EQ(fake.fakePasteboard.fileURLs(),
        (QList<QUrl> {QUrl::fromLocalFile(QStringLiteral("/a/one.txt")),
            QUrl::fromLocalFile(QStringLiteral("/b/two.png")),
            QUrl::fromLocalFile(QStringLiteral("/c/three"))}));
    EXPECT_FALSE(fake.fakePasteboard.string());
}

TEST_F(WriteToPasteboardTest, PicturesGoAsPngThenTiffAndAMissingFileLeavesItEmpty)
{
    const QByteArray png = PictureFixtures::png(4, 3);
    const QString name = QStringLiteral("5D3B8C1E-7A0F-4E45-9C55-0E6A1D2B3C4F.png");
    ASSERT_TRUE(TestSupport::writeFile(store.imagesFolder() + QLatin1Char('/') + name, png));

    store.writeToPasteboard(clipItem(ClipKind::Image, std::nullopt, name));
    // The TIFF form is offered, and encoded only when a program asks for it.
    EXPECT_EQ(fake.fakePasteboard.types(), (QStringList {PasteboardType::png, PasteboardType::tiff}));
    EXPECT_EQ(fake.fakePasteboard.unmadeTypes(), QStringList {PasteboardType::tiff});
    EXPECT_EQ(fake.fakePasteboard.data(PasteboardType::png), png);
    // Reading the data makes the TIFF, so this has to follow the unmadeTypes check.
    const std::optional<QByteArray> tiff = fake.fakePasteboard.data(PasteboardType::tiff);
    ASSERT_TRUE(tiff);
    EXPECT_EQ(QImage::fromData(*tiff).size(), QSize(4, 3));

    // Bytes that are no picture go as PNG alone.
    const QString broken = QStringLiteral("0D3B8C1E-7A0F-4E45-9C55-0E6A1D2B3C4F.png");
    ASSERT_TRUE(TestSupport::writeFile(store.imagesFolder() + QLatin1Char('/') + broken, "not a picture"));
    store.writeToPasteboard(clipItem(ClipKind::Image, std::nullopt, broken));
    EXPECT_EQ(fake.fakePasteboard.types(), QStringList {PasteboardType::png});

    // Neither an entry without a name nor one whose file is absent may leave the previous picture
    // behind.
    for (const std::optional<QString> &missing :
        {std::optional<QString>(), std::optional(QStringLiteral("gone.png"))}) {
        store.writeToPasteboard(clipItem(ClipKind::Image, std::nullopt, missing));
        EXPECT_TRUE(fake.fakePasteboard.types().isEmpty());
    }
}
