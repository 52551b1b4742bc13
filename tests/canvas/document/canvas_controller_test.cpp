/*
 * Checks which leftover folders are swept and how stored settings are read, then drives the canvas
 * controller through opening, targeting, hiding and closing canvases. The controller tests share a
 * fixture whose fakes record alerts, activation policy and window states. Slow or deferred work
 * waits in those fakes until a test calls settle or advance, so what is checked before and after
 * such a call shows what happens at once and what happens later.
 */
#include "canvas/document/stale_folders.h"
#include "canvas_window_fixture.h"
#include "platform/defaults.h"
#include "platform/fake/fake_disk_space.h"
#include "platform/fake/fake_process_table.h"
#include "platform/linux/proc_process_table.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using TestSupport::writeFile;

namespace {
// The capitals matter: the same name in lower case is not taken for a leftover.
const QString uuid = QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
} // namespace

TEST(StaleFolders, TellsLeftoversByName)
{
    // The two share names must match whole, so TavelkoShareCopy stays, while the template name is
    // a prefix that includes its last dash, so tavelko-templates stays too.
    const QList<std::pair<QString, bool>> temporary {
        {"canvas-" + uuid, true},
        {"canvas-" + uuid.toLower(), false},
        {"TavelkoShare", true},
        {"TavelkoShareItem", true},
        {"TavelkoShareCopy", false},
        {"tavelko-template-anything", true},
        {"tavelko-templates", false},
        {"notes.txt", false},
    };
    for (const auto &[name, stale] : temporary)
        EXPECT_EQ(StaleFolders::isStaleTemporaryName(name), stale) << qPrintable(name);

    FakeProcessTable processes;
    processes.add(4242, 1, "other");
    // This id is not in the process table, so the folder of this run is kept by comparing ids, not
    // by finding the process.
    const qint64 own = 777;
    // A folder is kept only while the id in its name is this run's or a running process's. A name
    // without a readable id counts as stale, and an id too large for 32 bits must not wrap round
    // to some other process.
    const QList<std::pair<QString, bool>> working {
        {"canvas-777-" + uuid, false}, // this run
        {"canvas-4242-" + uuid, false}, // a running process
        {"canvas-5151-" + uuid, true}, // gone
        {"canvas-x-y", true}, {"canvas-", true},
        {"canvas-0-" + uuid, true}, // names a process group, not a process
        {"canvas-+4242-" + uuid, false}, {"canvas-99999999999-" + uuid, true}, // beyond 32 bits
    };
    for (const auto &[name, stale] : working)
        EXPECT_EQ(StaleFolders::isStaleWorkingFolder(name, own, processes), stale) << qPrintable(name);
    // Ids of zero and below name process groups: signalling them succeeds, yet no process
    // of that id exists.
    const ProcProcessTable real;
    for (const qint32 pid : {0, -1})
        EXPECT_FALSE(real.isRunning(pid)) << pid;
    // The counterpart to the ids above: a table that answered no to everything would fail here.
    EXPECT_TRUE(real.isRunning(qint32(QCoreApplication::applicationPid())));
    // The empty piece between the two dashes is skipped, so this reads 12, not -12. A piece has to
    // be a number throughout: 1x gives no id instead of 1.
    EXPECT_EQ(StaleFolders::processPart("canvas--12-x"), 12);
    EXPECT_EQ(StaleFolders::processPart("canvas-1x-y"), std::nullopt);
}

TEST(StaleFolders, RemovesLeftoversAndUnlinksLinksWithoutFollowing)
{
    QTemporaryDir root;
    const QString temporary = root.filePath("tmp");
    const QString working = root.filePath("working");
    const QString outside = root.filePath("outside");
    // The share folder gets a folder inside it, so removing it takes a recursive delete. The
    // others pair a name to sweep with names to keep on each side.
    for (const QString &folder : QStringList {temporary + "/TavelkoShare/inner", temporary + "/keep",
             working + "/canvas-5151-x", working + "/canvas-777-x", working + "/other", outside})
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeFile(outside + "/precious.txt", "data"));
    // Links with stale names that point at a folder that must survive.
    ASSERT_TRUE(QFile::link(outside, temporary + "/tavelko-template-link"));
    ASSERT_TRUE(QFile::link(outside, working + "/canvas-5152-link"));

    FakeProcessTable processes;
    // The process table is empty, so 5151 and 5152 count as gone, and 777 is passed as this run's
    // own id.
    StaleFolders::remove(temporary, working, 777, processes);

    EXPECT_FALSE(QFileInfo::exists(temporary + "/TavelkoShare"));
    EXPECT_TRUE(QFileInfo::exists(temporary + "/keep"));
    // Asks about the link itself. QFileInfo::exists follows links and would also say no for a link
    // left dangling after its target was deleted.
    EXPECT_FALSE(QFileInfo(temporary + "/tavelko-template-link").isSymLink());
    EXPECT_FALSE(QFileInfo(working + "/canvas-5152-link").isSymLink());
    EXPECT_FALSE(QFileInfo::exists(working + "/canvas-5151-x"));
    EXPECT_TRUE(QFileInfo::exists(working + "/canvas-777-x"));
    EXPECT_TRUE(QFileInfo::exists(working + "/other"));
    // Shows that the links were removed as links: a recursive delete that went through them would
    // have taken this file.
    EXPECT_TRUE(QFileInfo::exists(outside + "/precious.txt"));
}

TEST(CanvasSettingsTest, ReadsStoredValuesLikeThePlatform)
{
    // Text is read from its start: blanks, a sign and zeros are passed over, and the next
    // character decides. "  +007" comes to 7 and "-0t" to t, both true; "00" runs out and "x1"
    // stops at x, both false. Numbers are true unless zero.
    const QList<std::pair<QJsonValue, bool>> solid {
        {QJsonValue(true), true},
        {QJsonValue(0), false},
        {QJsonValue(2.5), true},
        {QJsonValue("YES"), true},
        {QJsonValue("  +007"), true},
        {QJsonValue("-0t"), true},
        {QJsonValue("00"), false},
        {QJsonValue("no"), false},
        {QJsonValue(""), false},
        {QJsonValue("x1"), false},
    };
    for (const auto &[stored, expected] : solid) {
        FakePlatform fake;
        QJsonObject values;
        values.insert(CanvasSettings::solidBackgroundKey, stored);
        // The same text that turns the solid background on, to show that the two settings read
        // their values by different rules.
        values.insert(CanvasSettings::keepOnTopKey, QJsonValue("YES"));
        fake.memoryDefaults.loadValues(values);
        // The shared settings outlive a round of the loop. Dropping them after the values are
        // loaded makes the next call read this round's values.
        CanvasSettings::resetShared();
        EXPECT_EQ(CanvasSettings::shared().solidBackground(), expected)
            << qPrintable(stored.toVariant().toString());
        // Only a stored flag turns keeping on top on.
        EXPECT_FALSE(CanvasSettings::shared().keepOnTop());
        // Dropped again while this round's fake platform still exists, so no settings made on it
        // remain for the next round or test.
        CanvasSettings::resetShared();
    }
}

class CanvasControllerTest : public CanvasWindowFixture
{
};

TEST_F(CanvasControllerTest, SweepsStaleFoldersAtStart)
{
    // No process has the id 0, so this folder is stale whatever runs on the machine.
    const QString stale = CanvasDocument::workingRoot() + "/canvas-0-" + uuid;
    const QString share = Paths::userTemporary() + "/TavelkoShare";
    ASSERT_TRUE(QDir().mkpath(stale));
    ASSERT_TRUE(QDir().mkpath(share));
    // The mask covers the group and other bits of QFile's permissions: the temporary folder is
    // open to its owner alone.
    EXPECT_EQ(QFileInfo(Paths::userTemporary()).permissions() & 0x0077, 0);
    // Both folders have to be in place before this call, because the sweep is expected to be over
    // when it returns.
    canvas();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_FALSE(QFileInfo::exists(share));
}

TEST_F(CanvasControllerTest, TargetsTheCurrentThenTheLastActiveThenTheFirstCanvas)
{
    EXPECT_EQ(canvas().targetDocument(), nullptr);
    CanvasDocument *first = newCanvas();
    CanvasDocument *second = newCanvas();
    activate(second);
    EXPECT_EQ(canvas().targetDocument(), second);
    // With no window active there is no current canvas, so the answer has to come from the one
    // remembered as last active.
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(canvas().targetDocument(), second);
    // Closing the remembered canvas must also make the controller forget it, or the next answer
    // would be a closed document.
    second->close();
    EXPECT_EQ(canvas().targetDocument(), first);
}

TEST_F(CanvasControllerTest, ShowCanvasMakesOrReopensACanvas)
{
    QList<CanvasDocument *> shown;
    // Gathers one entry for each completion, so the size of the list tells how often and how early
    // it was called.
    const auto completion = [&](CanvasDocument &document) { shown.append(&document); };
    // A recent file that is gone: a new canvas, without a word about the file.
    m_documents.noteRecentDocumentURL(QUrl::fromLocalFile(path("Gone.dorel")));
    canvas().showCanvas(completion);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first()->fileUrl().isEmpty());
    EXPECT_TRUE(m_fake.fakeAlerts.shown.isEmpty());
    EXPECT_EQ(m_fake.fakeWorkspace.policy, ActivationPolicy::Regular);
    EXPECT_TRUE(shown.first()->hasVisibleWindow());
    // The canvas that is open comes forward again.
    canvas().showCanvas(completion);
    // QList::value gives a null pointer when there is no second entry, so a missing completion
    // fails the check instead of reading past the end.
    EXPECT_EQ(shown.value(1), shown.first());
    EXPECT_EQ(m_documents.documents().size(), 1);

    // With none open, the most recent file opens.
    shown.first()->close();
    ASSERT_TRUE(m_documents.documents().isEmpty());
    const QString file = path("Recent.dorel");
    {
        CanvasDocument *saved = newCanvas();
        // The call returns an error that is false when nothing went wrong, hence ASSERT_FALSE for
        // a write that succeeded.
        ASSERT_FALSE(saved->writeSynchronously(QUrl::fromLocalFile(file), SaveOperation::SaveTo));
        saved->close();
    }
    m_documents.noteRecentDocumentURL(QUrl::fromLocalFile(file));
    canvas().showCanvas(completion);
    // The file is read on a worker.
    EXPECT_EQ(shown.size(), 2);
    // Runs the queued read and what follows it on the main thread. Until then the completion has
    // not been called a third time.
    m_fake.settle();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.last()->fileUrl().toLocalFile(), file);
}

// The canvas shortcut never swaps the recent canvas for an empty one without a word: it says
// why the file did not open, and while the disk has no room for it, waits for the user.
TEST_F(CanvasControllerTest, ShowCanvasSaysWhyTheRecentCanvasDidNotOpen)
{
    FakeDiskSpace disk;
    const QString file = path("Recent.dorel");
    {
        CanvasDocument *saved = newCanvas();
        ASSERT_FALSE(saved->writeSynchronously(QUrl::fromLocalFile(file), SaveOperation::SaveTo));
        saved->close();
    }
    m_documents.noteRecentDocumentURL(QUrl::fromLocalFile(file));
    QList<CanvasDocument *> shown;
    const auto completion = [&](CanvasDocument &document) { shown.append(&document); };

    // Set only after the file was written, so the shortage meets the open and not the save.
    disk.available = 0;
    canvas().showCanvas(completion);
    m_fake.settle();
    // Neither a completion nor an empty canvas: with the disk full, the recent file is still the
    // one wanted.
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(m_documents.documents().isEmpty());
    ASSERT_EQ(m_fake.fakeAlerts.shown.size(), 1);
    EXPECT_EQ(m_fake.fakeAlerts.shown.first().messageText,
        QStringLiteral("There isn't enough disk space to open \u201CRecent\u201D."));

    // A file that no room can open: said, and a new canvas in its place.
    disk.available = FakeDiskSpace::plenty;
    // Replaces the content at the same path. The file was noted as recent once, and the next
    // request still tries it.
    ASSERT_TRUE(writeFile(file, "not a canvas"));
    canvas().showCanvas(completion);
    m_fake.settle();
    ASSERT_EQ(m_fake.fakeAlerts.shown.size(), 2);
    EXPECT_EQ(
        m_fake.fakeAlerts.shown.last().messageText, DocumentError::meaning(DocumentErrorKind::CorruptFile));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first()->fileUrl().isEmpty());
}

TEST_F(CanvasControllerTest, GoesBackToAnAccessoryWhenTheLastCanvasWindowCloses)
{
    canvas();
    CanvasDocument *first = newCanvas();
    CanvasDocument *second = newCanvas();
    activate(first);
    EXPECT_EQ(m_fake.fakeWorkspace.policy, ActivationPolicy::Regular);
    EXPECT_EQ(canvas().canvasWindows().size(), 2);
    first->close();
    // Lets work queued without delay run before the policy is read. Without it, Regular would be
    // found here even if closing the first of two windows wrongly changed it.
    m_fake.advance(0);
    EXPECT_EQ(m_fake.fakeWorkspace.policy, ActivationPolicy::Regular);
    // This one closes through its window, the first through its document, so both ways are
    // covered.
    second->window()->requestClose();
    m_fake.advance(0);
    EXPECT_EQ(m_fake.fakeWorkspace.policy, ActivationPolicy::Accessory);

    CanvasDocument *third = newCanvas();
    // Set by hand so that the Accessory found below can only come from hiding the windows. It is
    // read without advancing time: hiding switches at once.
    m_fake.fakeWorkspace.policy = ActivationPolicy::Regular;
    EXPECT_TRUE(canvas().hasVisibleCanvasWindow());
    canvas().hideCanvasWindows();
    EXPECT_FALSE(third->hasVisibleWindow());
    EXPECT_EQ(m_fake.fakeWorkspace.policy, ActivationPolicy::Accessory);
}

TEST_F(CanvasControllerTest, KeepOnTopReachesEveryCanvasWindow)
{
    canvas();
    const QList<CanvasDocument *> documents {newCanvas(), newCanvas(), newCanvas()};
    // Looks the state up by the native window handle, so it shows what reached the window system's
    // side, not what the document believes.
    const auto states = [&](CanvasDocument *document) {
        return m_fake.fakeWindowStates.state(document->window()->windowHandle());
    };
    for (CanvasDocument *document : documents)
        EXPECT_FALSE(states(document).above);
    CanvasSettings::shared().setKeepOnTop(true);
    for (CanvasDocument *document : documents) {
        EXPECT_TRUE(states(document).above);
        EXPECT_TRUE(states(document).onAllDesktops);
    }
    // The choice is also stored, not just applied to the open windows.
    EXPECT_EQ(m_fake.memoryDefaults.boolValue(CanvasSettings::keepOnTopKey), true);
    // A window made while it is on starts above the others.
    CanvasDocument *later = newCanvas();
    EXPECT_TRUE(states(later).above);
    CanvasSettings::shared().setKeepOnTop(false);
    // Turning it off has to reach a window that was made after it was turned on.
    EXPECT_FALSE(states(later).above);
}

TEST_F(CanvasControllerTest, OpensAtMostFortyFilesAtOnceAndSaysHowManyWereLeft)
{
    const QString first = path("0.dorel");
    {
        CanvasDocument *saved = newCanvas();
        ASSERT_FALSE(saved->writeSynchronously(QUrl::fromLocalFile(first), SaveOperation::SaveTo));
        saved->close();
    }
    QStringList files {first};
    // Runs from 1 to the maximum plus 2. With the first file that is 43 in all, 3 more than are
    // opened.
    for (int i = 1; i < CanvasController::maximumFilesAtOnce + 3; ++i) {
        files << path(QString::number(i) + QStringLiteral(".dorel"));
        ASSERT_TRUE(QFile::copy(first, files.last()));
    }
    canvas().openFiles(files);
    m_fake.settle();
    // The plain number pins the limit itself; the constant would agree with any value it was
    // given.
    EXPECT_EQ(m_documents.documents().size(), 40);
    EXPECT_EQ(m_fake.fakeAlerts.shown, QList<AlertRequest> {CanvasController::tooManyFilesAlert(3)});
    EXPECT_EQ(CanvasController::tooManyFilesAlert(3).informativeText,
        QStringLiteral("3 more weren't opened. Open them in smaller groups."));
    EXPECT_EQ(CanvasController::tooManyFilesAlert(1).informativeText,
        QStringLiteral("1 more wasn't opened. Open it on its own."));
}

// A file named twice is one canvas toward the forty; requests that come in while the alert
// about files left out waits for its answer show no alert of their own.
TEST_F(CanvasControllerTest, CountsEachFileOnceAndShowsOneAlertAboutFilesLeftOutAtATime)
{
    const QString first = path("0.dorel");
    {
        CanvasDocument *saved = newCanvas();
        ASSERT_FALSE(saved->writeSynchronously(QUrl::fromLocalFile(first), SaveOperation::SaveTo));
        saved->close();
    }
    QStringList distinct {first};
    // Forty copies and the first file make 41 different files, one too many.
    for (int i = 1; i <= CanvasController::maximumFilesAtOnce; ++i) {
        distinct << path(QString::number(i) + QStringLiteral(".dorel"));
        ASSERT_TRUE(QFile::copy(first, distinct.last()));
    }
    // Each file is listed a second time with /./ in its path, 82 entries in all. Comparing paths
    // as plain text would take the two spellings for two files and report more than one left out.
    QStringList twice;
    for (const QString &file : std::as_const(distinct))
        twice << file << QFileInfo(file).absolutePath() + QStringLiteral("/./") + QFileInfo(file).fileName();
    int arriving = 0;
    m_fake.fakeAlerts.whileShown = [&](const AlertRequest &) {
        // Ten more requests while the first alert is up; a bound keeps a broken guard finite.
        while (arriving < 10) {
            // Counted before the call, so if that call showed an alert and came back in here, the
            // count would still reach ten and end.
            ++arriving;
            canvas().openFiles(twice);
        }
    };
    canvas().openFiles(twice);
    m_fake.settle();
    EXPECT_EQ(arriving, 10);
    EXPECT_EQ(m_documents.documents().size(), 40);
    // Comparing the whole list checks two things: a single alert for eleven requests, and one file
    // left out, not 42.
    EXPECT_EQ(m_fake.fakeAlerts.shown, QList<AlertRequest> {CanvasController::tooManyFilesAlert(1)});

    // Once answered, a later request may say so again.
    m_fake.fakeAlerts.whileShown = nullptr;
    // Forty of these files are open by now, and the request is still expected to show an alert.
    canvas().openFiles(twice);
    m_fake.settle();
    EXPECT_EQ(m_fake.fakeAlerts.shown.size(), 2);
}
