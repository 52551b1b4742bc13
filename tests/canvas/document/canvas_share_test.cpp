/*
 * Tests what a canvas and its items hand to the share menu, from the file or text that is made to
 * the menu that appears. A fake platform records the share calls and the pasteboard, and a private
 * cache folder receives the temporary copies, so a test can count the folders to learn how many
 * copies were written and when. The recurring point is laziness: offering to share writes nothing,
 * and a copy is written again only when it has to be.
 */
#include "canvas/document/canvas_document.h"
#include "canvas/document/canvas_share_copy.h"
#include "canvas/document/canvas_share_image.h"
#include "canvas/document/fake_view_state.h"
#include "canvas/document/item_share_button.h"
#include "canvas/model/canvas_store.h"
#include "history/picture_fixtures.h"
#include "platform/fake/fake_platform.h"
#include "platform/paths.h"
#include "test_support.h"
#include "ui/hover_name.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using Call = FakeShareServices::Call;

namespace {

// Each call gives a new id. With no text it is an empty note, and it serves as the base of a
// picture item once an image name is set.
CanvasItem note(const std::optional<QString> &text)
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.text = text;
    item.color = QStringLiteral("yellow");
    item.width = 200;
    item.height = 120;
    return item;
}

class CanvasShareTest : public ::testing::Test
{
public:
    // Moves the cache into a temporary folder, so that the folder counts start at zero and do not
    // depend on earlier runs.
    CanvasShareTest()
        : document(std::make_unique<FakeViewState>())
        , copy(&document)
    {
        qputenv("XDG_CACHE_HOME", m_cache.path().toUtf8());
    }
    ~CanvasShareTest() override { qputenv("XDG_CACHE_HOME", m_previousCache); }

    CanvasStore &store() { return document.store(); }
    // The names of the folders under one temporary directory, or an empty list if that directory
    // was never made.
    static QStringList foldersUnder(const QString &name)
    {
        return QDir(Paths::userTemporary() + QLatin1Char('/') + name)
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // Makes `item` a picture: sets its image name and writes `bytes` under that same name in the
    // store's folder. Leaving out the write would give the missing-picture case instead.
    QString pictureItemFile(CanvasItem &item, const QByteArray &bytes)
    {
        item.imageName = QStringLiteral("pic.png");
        EXPECT_TRUE(TestSupport::writeFile(store().folder() + QStringLiteral("/pic.png"), bytes));
        return *item.imageName;
    }

    // The order of these members matters: the data home and the platform are in place before the
    // document is built, and `copy`, which keeps a pointer to the document, is destroyed before
    // it.
    TestSupport::ScratchDataHome home;
    FakePlatform fake;
    CanvasDocument document;
    CanvasShareCopy copy;

private:
    // Filled before the constructor body changes the variable, so it holds the value the
    // destructor has to put back.
    QByteArray m_previousCache = qgetenv("XDG_CACHE_HOME");
    QTemporaryDir m_cache;
};

TEST_F(CanvasShareTest, TheCanvasCopyIsMadeAgainOnlyWhenSomethingChanged)
{
    // A canvas without items has nothing to share, and asking for its file gives an empty path.
    EXPECT_FALSE(CanvasShareCopy::canShare(&document));
    EXPECT_TRUE(copy.shareFile().isEmpty());

    store().addText(QStringLiteral("one"), std::nullopt, QRectF(0, 0, 400, 300));
    // A slash cannot stand in a file name, so "a/b" is expected as "a-b.dorel".
    document.setDisplayName(QStringLiteral("a/b"));
    ASSERT_TRUE(CanvasShareCopy::canShare(&document));
    const QString first = copy.shareFile();
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("a-b.dorel"));
    EXPECT_TRUE(QFileInfo(first).size() > 0);
    // Nothing has changed since the last call, so the same file is handed out again.
    EXPECT_EQ(copy.shareFile(), first);

    struct Step
    {
        const char *name;
        std::function<void(CanvasShareTest &)> change;
        QString fileName;
    };
    // The steps build on each other: the rename keeps the added text, and the last step deletes
    // the file that the rename led to.
    const Step steps[] = {
        {"an edit",
            [](CanvasShareTest &t) { t.store().addText("two", std::nullopt, QRectF(0, 0, 400, 300)); },
            "a-b.dorel"},
        {"a rename", [](CanvasShareTest &t) { t.document.setDisplayName("Trip"); }, "Trip.dorel"},
        {"the file deleted", [](CanvasShareTest &t) { QFile::remove(t.copy.sharedFile()->path); },
            "Trip.dorel"},
    };
    QString previous = first;
    for (const Step &step : steps) {
        step.change(*this);
        const QString next = copy.shareFile();
        EXPECT_NE(next, previous) << step.name;
        // A new copy gets a folder of its own. After an edit the file name is still "a-b.dorel",
        // so the folder is what keeps the two copies apart.
        EXPECT_NE(QFileInfo(next).absolutePath(), QFileInfo(previous).absolutePath()) << step.name;
        EXPECT_EQ(QFileInfo(next).fileName(), step.fileName) << step.name;
        previous = next;
    }
    // One folder for the first copy and one for each of the three steps; the repeated call in
    // between added none.
    EXPECT_EQ(foldersUnder(QStringLiteral("TavelkoShare")).size(), 4);
    // The copy is a save-to: the document keeps no file of its own.
    EXPECT_TRUE(document.fileUrl().isEmpty());

    EXPECT_EQ(CanvasShareCopy::shareName(QString()), QStringLiteral("Canvas"));
}

TEST_F(CanvasShareTest, TheMoreMenuSourceWritesOnlyWhenAnEntryIsChosen)
{
    store().addText(QStringLiteral("one"), std::nullopt, QRectF(0, 0, 400, 300));
    const auto entries = ShareMenu::entries(copy.source());
    // Building the entries must not write a copy, since a menu can be opened and closed again
    // without a choice.
    EXPECT_TRUE(foldersUnder(QStringLiteral("TavelkoShare")).isEmpty());
    entries.first().action();
    ASSERT_EQ(fake.fakeShare.calls.size(), 1);
    EXPECT_EQ(fake.fakeShare.calls.first().service, QStringLiteral("emailFile"));
    EXPECT_TRUE(fake.fakeShare.calls.first().argument.endsWith(QStringLiteral(".dorel")));
}

TEST_F(CanvasShareTest, TheItemButtonSharesTextOrANewPictureFile)
{
    struct Case
    {
        const char *name;
        CanvasItem item;
        std::optional<QString> text;
    };
    // The text starting with a dash checks that it comes through unchanged. A note without text
    // still gives a source, with an empty string.
    const Case texts[] = {
        {"a note", note(QStringLiteral("-n first line")), QStringLiteral("-n first line")},
        {"an empty note", note(std::nullopt), QString()},
    };
    for (const Case &c : texts) {
        const auto source = ItemShareButton::sourceForClick(&store(), c.item);
        ASSERT_TRUE(source) << c.name;
        EXPECT_EQ(source->kind, ShareMenu::ShareKind::Text) << c.name;
        EXPECT_EQ(source->text(), *c.text) << c.name;
    }

    CanvasItem missing = note(std::nullopt);
    missing.imageName = QStringLiteral("gone.png");
    // A picture whose file is gone gives no source at all, and no folder is left behind.
    EXPECT_FALSE(ItemShareButton::sourceForClick(&store(), missing));
    EXPECT_TRUE(foldersUnder(QStringLiteral("TavelkoShareItem")).isEmpty());

    CanvasItem picture = note(std::nullopt);
    pictureItemFile(picture, PictureFixtures::png(30, 20));
    const auto once = ItemShareButton::sourceForClick(&store(), picture);
    const auto twice = ItemShareButton::sourceForClick(&store(), picture);
    ASSERT_TRUE(once && twice);
    EXPECT_EQ(once->kind, ShareMenu::ShareKind::Picture);
    EXPECT_NE(once->file(), twice->file());
    EXPECT_EQ(QFileInfo(once->file()).fileName(), QStringLiteral("Image.png"));
    EXPECT_EQ(PictureFixtures::sizeOf(TestSupport::readFile(once->file())), QSize(30, 20));
    // Two clicks make two folders, however often file() is asked of the same source.
    EXPECT_EQ(foldersUnder(QStringLiteral("TavelkoShareItem")).size(), 2);
}

TEST_F(CanvasShareTest, AShareImageCopiesPngAndWritesAFileForTheOthers)
{
    CanvasItem picture = note(std::nullopt);
    pictureItemFile(picture, PictureFixtures::png(30, 20));
    const CanvasShareImage image(&store(), picture);
    const auto entries = ShareMenu::entries(image.source());
    // Entry 1 puts the picture on the pasteboard as PNG data and needs no file; entry 2 goes
    // through a share service, which is given a path, so that is where "Image.png" is written.
    entries.at(1).action();
    EXPECT_EQ(PictureFixtures::sizeOf(*fake.fakePasteboard.data(PasteboardType::png)), QSize(30, 20));
    EXPECT_TRUE(foldersUnder(QStringLiteral("TavelkoShareItem")).isEmpty());
    entries.at(2).action();
    ASSERT_EQ(fake.fakeShare.calls.size(), 1);
    EXPECT_TRUE(fake.fakeShare.calls.first().argument.endsWith(QStringLiteral("/Image.png")));

    CanvasItem gone = picture;
    gone.imageName = QStringLiteral("gone.png");
    // With the picture file missing, the data is empty, and nothing fails on the way.
    EXPECT_TRUE(CanvasShareImage(&store(), gone).data().isEmpty());
}

TEST_F(CanvasShareTest, TheButtonPopsTheMenuBelowItselfAndLooksNative)
{
    QWidget bar;
    bar.resize(120, 48);
    bar.setAutoFillBackground(true);
    auto *button = new ItemShareButton(&store(), note(QStringLiteral("words")), &bar);
    button->move(44, 8);
    EXPECT_EQ(button->size(), QSize(32, 32));
    // The canvas's own delayed hover label, not the system tooltip.
    ASSERT_TRUE(button->findChild<HoverName *>());
    EXPECT_EQ(button->findChild<HoverName *>()->name(), QStringLiteral("Share"));
    EXPECT_TRUE(button->toolTip().isEmpty());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Share"));
    bar.show();
    QTest::mouseMove(button, QPoint(16, 16));
    // The hover is sent by hand, so the grabbed picture does not depend on where the real pointer
    // is.
    QEnterEvent enter(QPointF(16, 16), QPointF(16, 16), QPointF(16, 16));
    QApplication::sendEvent(button, &enter);
    // The picture is left in the build folder to be looked at; the test only checks that it could
    // be saved.
    ASSERT_TRUE(bar.grab().toImage().save(QStringLiteral(TAVELKO_BUILD_DIR "/item_share_button.png")));

    button->click();
    QMenu *menu = button->findChild<QMenu *>();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    QStringList titles;
    for (QAction *action : menu->actions())
        titles.append(action->text());
    // A note offers these two entries only; the picture entries used in the test above are absent.
    EXPECT_EQ(titles, (QStringList {"Email", "Copy"}));
    // The button is 32 high, so y 32 in its own coordinates is the first row below it.
    EXPECT_EQ(menu->pos().y(), button->mapToGlobal(QPoint(0, 32)).y());
    menu->close();

    // The More menu's submenu for a canvas copy.
    QMenu more;
    QMenu *share = more.addMenu(QStringLiteral("Share"));
    ShareMenu::fill(*share, ShareMenu::entries(copy.source()));
    share->popup(QPoint(0, 0));
    EXPECT_TRUE(QTest::qWaitFor([share] { return share->isVisible(); }, 2000));
    ASSERT_TRUE(share->grab().toImage().save(QStringLiteral(TAVELKO_BUILD_DIR "/canvas_share_menu.png")));
    share->close();
}

} // namespace
