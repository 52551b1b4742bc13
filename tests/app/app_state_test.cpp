/*
 * Checks picking a history entry and recording copies, end to end through the shared AppState on a
 * fake pasteboard, key poster and clock. A pick writes the pasteboard at once, pastes by key when
 * accessibility is trusted, and moves or redates the entry later. The tests step the clock just
 * short of each delay and then just past it to pin that order. Copies from another application
 * reach the store once the monitor has been started and the clock moves on.
 */
#include "app/app_state.h"
#include "history/clipboard_monitor.h"
#include "history/history_fixtures.h"
#include "history/history_store.h"
#include "history/picture_fixtures.h"
#include "platform/fake/fake_disk_space.h"
#include "platform/fake/fake_platform.h"
#include "ui/overlays.h"

#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

class AppStateTest : public ::testing::Test
{
protected:
    // The shared state goes in this body, while home and fake still exist; members are destroyed
    // after it.
    ~AppStateTest() override { AppState::resetShared(); }

    HistoryStore &store() { return AppState::shared().store(); }

    ScratchHistoryHome home;
    FakePlatform fake;
};

} // namespace

TEST_F(AppStateTest, PickWritesThePasteboardAndBumpsLater)
{
    store().addText(QStringLiteral("older"), std::nullopt);
    // The second between the two entries gives them different dates; the list runs newest first,
    // so last() is the older one.
    fake.advance(1);
    store().addText(QStringLiteral("newer"), std::nullopt);
    const ClipItem older = store().items().last();

    AppState::shared().pick(older);
    EXPECT_EQ(fake.fakePasteboard.string(), QStringLiteral("older"));
    // The pick notes the change count of its own write, which is how the monitor later knows to
    // skip it.
    EXPECT_EQ(AppState::shared().monitor().lastChange, fake.fakePasteboard.changeCount());

    // Without trust nothing is pasted; the entry moves up 0.8 s after the pick.
    fake.advance(0.79);
    EXPECT_EQ(store().items().first().text, QStringLiteral("newer"));
    fake.advance(0.02);
    EXPECT_EQ(store().items().first().text, QStringLiteral("older"));
    // The clock stands 0.79 + 0.02 = 0.81 s after the pick and the bump came at 0.80 s, so the
    // entry's date lies 0.01 s back.
    EXPECT_EQ(store().items().first().date, fake.clock->now().adding(-0.01));
    EXPECT_TRUE(fake.fakeKeyPoster.posted.isEmpty());

    // The monitor does not take our own write for a copy.
    AppState::shared().start();
    fake.advance(1);
    EXPECT_EQ(store().items().size(), 2);
}

TEST_F(AppStateTest, TrustedPickPastesBeforeTheBump)
{
    fake.fakeAccessibility.trusted = true;
    store().addPNG(PictureFixtures::png(4, 4), std::nullopt);
    fake.advance(1);
    store().addText(QStringLiteral("text"), std::nullopt);
    // The picture was added first, so it is the last entry, and pinning leaves it there.
    store().togglePin(store().items().last().id);
    const ClipItem picture = store().items().last();

    AppState::shared().pick(picture);
    EXPECT_TRUE(fake.fakePasteboard.data(PasteboardType::png).has_value());
    // The paste falls between 0.07 s and 0.09 s after the pick, well ahead of the bump at 0.8 s.
    fake.advance(0.07);
    EXPECT_TRUE(fake.fakeKeyPoster.posted.isEmpty());
    fake.advance(0.02);
    EXPECT_FALSE(fake.fakeKeyPoster.posted.isEmpty());
    // A pinned entry keeps its place and takes the date.
    fake.advance(1);
    // By now 1.09 s have passed since the pick, so the bump is done.
    EXPECT_EQ(store().items().last().id, picture.id);
    EXPECT_GT(store().items().last().date, picture.date);
}

// A copied picture that cannot be recorded is said to be left out on the heads-up card.
TEST_F(AppStateTest, CopiedPictureLeftOutShowsTheHeadsUp)
{
    // The card can outlive an earlier test; hidden here, it can be visible below only because of
    // this copy.
    if (QWidget *hud = currentHUDPanel())
        hud->hide();
    AppState::shared().start();
    // 20000 × 20001 is 400,020,000 pixels, one row over the limit of 400 million.
    fake.fakePasteboard.copyFromOtherApplication(
        {{PasteboardType::png, PictureFixtures::hugeBlankPng(20000, 20001)}});
    fake.advance(1);
    fake.settle();
    EXPECT_TRUE(store().items().isEmpty());
    QWidget *hud = currentHUDPanel();
    ASSERT_TRUE(hud && hud->isVisible());
    const QLabel *title = hud->findChild<QLabel *>(QStringLiteral("title"));
    const QLabel *detail = hud->findChild<QLabel *>(QStringLiteral("detail"));
    ASSERT_TRUE(title && detail);
    EXPECT_EQ(title->text(), QStringLiteral("Picture Not Saved"));
    EXPECT_EQ(detail->text(), QStringLiteral("The copied picture has more than 400 million pixels."));
}

// While the disk turns copies away, a listed picture lives on in memory: its row has its
// thumbnail and picking it puts the picture on the clipboard, in both of its forms.
TEST_F(AppStateTest, APictureTheDiskTurnedAwayIsShownAndPickedFromMemory)
{
    FakeDiskSpace disk;
    // Set before the copy is made, so the picture never gets a file.
    disk.full = true;
    AppState::shared().start();
    // One plain colour lets a single pixel tell below whether the right picture came back.
    const QByteArray copied = PictureFixtures::png(40, 30, QColor(20, 140, 90));
    fake.fakePasteboard.copyFromOtherApplication({{PasteboardType::png, copied}});
    fake.advance(1);
    fake.settle();
    ASSERT_EQ(store().items().size(), 1);
    const ClipItem picture = store().items().first();
    ASSERT_TRUE(picture.imageName);
    // The entry has an image name but no file behind it, so everything below has to come from
    // memory.
    ASSERT_FALSE(QFile::exists(store().imagesFolder() + QLatin1Char('/') + *picture.imageName));

    QList<bool> made;
    QObject::connect(
        &store(), &HistoryStore::thumbnailFinished, [&](const QString &, bool ok) { made.append(ok); });
    // The first call starts the work and its result is ignored; the signal reports the end, and
    // the second call then returns the finished thumbnail.
    store().thumbnail(picture, QSize(40, 30));
    fake.settle();
    EXPECT_EQ(made, QList<bool> {true});
    const QImage thumbnail = store().thumbnail(picture, QSize(40, 30));
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2), QColor(20, 140, 90));

    AppState::shared().pick(picture);
    const std::optional<QByteArray> png = fake.fakePasteboard.data(PasteboardType::png);
    ASSERT_TRUE(png);
    EXPECT_EQ(QImage::fromData(*png).pixelColor(20, 15), QColor(20, 140, 90));
    // The copy offered PNG alone, so the TIFF form must have been made from it.
    const std::optional<QByteArray> tiff = fake.fakePasteboard.data(PasteboardType::tiff);
    ASSERT_TRUE(tiff);
    EXPECT_EQ(QImage::fromData(*tiff).size(), QSize(40, 30));
}
