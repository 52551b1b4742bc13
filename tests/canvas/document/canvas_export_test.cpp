/*
 * Exports canvases to PNG and PDF files in a temporary folder and checks the save dialog, the file
 * names, the picture size and what happens on failure or closing. An export starts with a call and
 * finishes when the fake platform settles, so tests look at the state between the two or use the
 * fixture's exportTo(), which does both. The fake view state records whether an export is in
 * progress, and the fake alerts record what the user would be told.
 */
#include "canvas/document/canvas_document.h"
#include "canvas/document/canvas_export.h"
#include "canvas/document/fake_view_state.h"
#include "canvas/model/canvas_store.h"
#include "canvas/model/canvas_store_support.h"
#include "history/picture_fixtures.h"
#include "platform/fake/fake_platform.h"
#include "test_support.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using CanvasTest::arrow;

CanvasItem box(double x, double y, double w, double h, const QString &text = QStringLiteral("words"))
{
    CanvasItem item = CanvasTest::note(x, y, w, h);
    item.text = text;
    return item;
}

class CanvasExportTest : public ::testing::Test
{
protected:
    CanvasExportTest() { renewDocument(); }

    // The raw pointer is taken before the view moves into the document, which owns it from then
    // on. It is valid only as long as that document, so both are replaced together.
    void renewDocument()
    {
        auto view = std::make_unique<FakeViewState>();
        m_view = view.get();
        document = std::make_unique<CanvasDocument>(std::move(view));
    }

    CanvasStore &store() const { return document->store(); }
    FakeViewState &view() const { return *m_view; }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Exports to the file and runs the job.
    void exportTo(const QString &file, bool pdf = false)
    {
        // Only starts the job; the file is there after settle(). Tests that need the moment in
        // between call CanvasExport::exportTo() themselves.
        CanvasExport::exportTo(*document, &window, file, pdf);
        fake.settle();
    }

    TestSupport::ScratchDataHome home;
    // Members are destroyed in reverse order, so the document goes before the window and the fake
    // platform it works with.
    FakePlatform fake;
    QWidget window;
    std::unique_ptr<CanvasDocument> document;
    QTemporaryDir m_dir;

private:
    FakeViewState *m_view = nullptr;
};

TEST_F(CanvasExportTest, TheDialogProposesTheCanvasNameInItsFolder)
{
    store().setItems({box(0, 0, 100, 100)});
    document->setFileUrl(QUrl::fromLocalFile(path(QStringLiteral("Trip.dorel"))));
    // The second pass expects exactly one dialog again, so it also shows that the first one was
    // really deleted.
    for (const bool pdf : {false, true}) {
        CanvasExport::beginExport(*document, &window, pdf);
        const QList<QFileDialog *> dialogs = window.findChildren<QFileDialog *>();
        ASSERT_EQ(dialogs.size(), 1);
        QFileDialog *dialog = dialogs.first();
        const QString expected = pdf ? QStringLiteral("Trip.pdf") : QStringLiteral("Trip.png");
        EXPECT_EQ(dialog->selectedFiles(), QStringList {path(expected)});
        EXPECT_EQ(dialog->nameFilters(),
            QStringList {pdf ? QStringLiteral("PDF Document (*.pdf)") : QStringLiteral("PNG Image (*.png)")});
        EXPECT_EQ(dialog->defaultSuffix(), pdf ? QStringLiteral("pdf") : QStringLiteral("png"));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export"));
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Export"));
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(dialog->isVisible());
        // Choosing the file starts the export; the dialog goes with its answer.
        Q_EMIT dialog->fileSelected(path(expected));
        dialog->close();
        // A deferred delete normally waits for an event loop, which isn't running here, so it is
        // delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fake.settle();
        EXPECT_TRUE(QFileInfo(path(expected)).size() > 0) << expected.toStdString();
    }
    EXPECT_TRUE(window.findChildren<QFileDialog *>().isEmpty());

    // An empty canvas name falls back to "Canvas", and without a file the start folder depends on
    // the format: pictures for PNG, documents for PDF.
    EXPECT_EQ(CanvasExport::proposedFileName(QString(), false), QStringLiteral("Canvas.png"));
    EXPECT_EQ(CanvasExport::startFolder({}, false),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    EXPECT_EQ(CanvasExport::startFolder({}, true),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

// A name typed with another extension, as "Board1.png" in Export as PDF, still gets a file of the
// format named for it, whether the dialog's own name field or the desktop's dialog gives the name.
TEST_F(CanvasExportTest, TheFileWrittenEndsInTheFormatsExtension)
{
    struct Case
    {
        const char *typed;
        bool pdf;
        const char *written;
    };
    // Just the last extension counts, and it is replaced only when it names the other format. A
    // matching one keeps its case, as in "Board1.PDF", and anything else is taken as part of the
    // name, so "Trip 1.5" becomes "Trip 1.5.pdf".
    const Case cases[] = {
        {"Board1.png", true, "Board1.pdf"},
        {"Board1.pdf", false, "Board1.png"},
        {"Board1.PDF", true, "Board1.PDF"},
        {"Board1", true, "Board1.pdf"},
        {"Board1.", false, "Board1.png"},
        {"Trip 1.5", true, "Trip 1.5.pdf"},
        {"Board1.jpg", false, "Board1.jpg.png"},
        {"Board1.png.png", true, "Board1.png.pdf"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CanvasExport::withFormatExtension(path(QString::fromUtf8(c.typed)), c.pdf),
            path(QString::fromUtf8(c.written)))
            << c.typed;
    }

    store().setItems({box(0, 0, 100, 100)});
    // A lambda that returns a value can't use ASSERT, so this one gives null when no dialog is
    // found and the caller asserts on that.
    const auto onlyDialog = [this] {
        const QList<QFileDialog *> dialogs = window.findChildren<QFileDialog *>();
        EXPECT_EQ(dialogs.size(), 1);
        return dialogs.value(0);
    };
    const auto closeDialog = [this](QFileDialog *dialog) {
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fake.settle();
    };
    // Typed into the dialog's own field.
    CanvasExport::beginExport(*document, &window, true);
    QFileDialog *dialog = onlyDialog();
    ASSERT_NE(dialog, nullptr);
    QStringList chosen;
    QObject::connect(
        dialog, &QFileDialog::fileSelected, [&chosen](const QString &file) { chosen.append(file); });
    dialog->selectFile(path(QStringLiteral("Board1.png")));
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog *>(dialog)->accept();
    // The signal already carries the corrected name: "Board1.png" was typed, "Board1.pdf" comes
    // out.
    EXPECT_EQ(chosen, QStringList {path(QStringLiteral("Board1.pdf"))});
    closeDialog(dialog);
    // Handed over as typed.
    CanvasExport::beginExport(*document, &window, false);
    dialog = onlyDialog();
    ASSERT_NE(dialog, nullptr);
    // Emitting the signal skips accept(), so here the name has to be corrected after the dialog
    // has answered.
    Q_EMIT dialog->fileSelected(path(QStringLiteral("Board2.pdf")));
    closeDialog(dialog);

    // The exact listing also proves that no file was left under a name as typed.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files),
        (QStringList {QStringLiteral("Board1.pdf"), QStringLiteral("Board2.png")}));
    EXPECT_TRUE(TestSupport::readFile(path(QStringLiteral("Board1.pdf"))).startsWith("%PDF"));
    EXPECT_EQ(PictureFixtures::formatOf(TestSupport::readFile(path(QStringLiteral("Board2.png")))), "png");
}

TEST_F(CanvasExportTest, ThePictureIsTwiceTheContentUpTo6000Pixels)
{
    struct Case
    {
        const char *name;
        QSizeF content;
        int longSide;
    };
    // The long side is twice the content's, so 1200 gives 2400, while 5000 would give 10000 and
    // stops at 6000.
    const Case cases[] = {
        {"1200 x 800", {1200, 800}, 2400},
        {"5000 x 100 is capped", {5000, 100}, 6000},
    };
    for (const Case &c : cases) {
        // Two boxes side by side, each half the width, together cover exactly the content size.
        const CanvasItem one = box(0, 0, c.content.width() / 2, c.content.height());
        const CanvasItem two = box(c.content.width() / 2, 0, c.content.width() / 2, c.content.height());
        // The arrow spans nothing of its own.
        CanvasItem joining = arrow(one, two);
        // The arrow's frame runs from -4000 to 5000. If it counted, the first case would be 9000
        // wide and hit the cap of 6000 instead of giving 2400.
        joining.x = -4000;
        joining.width = 9000;
        store().setItems({one, two, joining});
        EXPECT_EQ(CanvasExport::longSide(store().items()), c.longSide) << c.name;
        const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".png"));
        exportTo(file);
        const QSize size = PictureFixtures::sizeOf(TestSupport::readFile(file));
        EXPECT_EQ(std::max(size.width(), size.height()), c.longSide) << c.name;
    }
}

TEST_F(CanvasExportTest, TheTextBeingEditedIsCommittedAndTheEditorCloses)
{
    const CanvasItem note = box(0, 0, 200, 100, QStringLiteral("old"));
    store().setItems({note});
    store().setEditingID(note.id);
    // The typed words exist only as a draft at this point; the item still says "old" until the
    // export commits them.
    store().draftText.insert(note.id, QStringLiteral("new words"));
    exportTo(path(QStringLiteral("edited.pdf")), true);
    EXPECT_EQ(store().items().first().text, QStringLiteral("new words"));
    EXPECT_FALSE(store().editingID());
    EXPECT_TRUE(TestSupport::readFile(path(QStringLiteral("edited.pdf"))).startsWith("%PDF"));
}

TEST_F(CanvasExportTest, AFailedWriteShowsTheAlertAndThePillGoes)
{
    store().setItems({box(0, 0, 100, 100)});
    // A plain file stands where the path needs a folder, so writing "plain/out.png" must fail.
    ASSERT_TRUE(TestSupport::writeFile(path(QStringLiteral("plain")), "not a folder"));
    CanvasExport::exportTo(*document, &window, path(QStringLiteral("plain/out.png")), false);
    // The flag is up as soon as the export starts and must come down after a failure as well.
    EXPECT_TRUE(view().exportingNow);
    fake.settle();
    EXPECT_FALSE(view().exportingNow);
    ASSERT_EQ(fake.fakeAlerts.sheets.size(), 1);
    EXPECT_EQ(fake.fakeAlerts.sheets.first().window, &window);
    EXPECT_EQ(fake.fakeAlerts.sheets.first().alert,
        (AlertRequest {QStringLiteral("Couldn't export the canvas"),
            QStringLiteral("Check that there's space on the disk and try again."), {QStringLiteral("OK")}}));

    // Without the window nothing is shown.
    fake.fakeAlerts.sheets.clear();
    auto other = std::make_unique<QWidget>();
    CanvasExport::exportTo(*document, other.get(), path(QStringLiteral("plain/again.png")), false);
    // The window goes while the job is still pending, so the failure arrives with nothing to
    // attach an alert to. The flag must still be cleared.
    other.reset();
    fake.settle();
    EXPECT_TRUE(fake.fakeAlerts.sheets.isEmpty());
    EXPECT_FALSE(view().exportingNow);
}

TEST_F(CanvasExportTest, ReplacingIsAtomic)
{
    store().setItems({box(0, 0, 100, 100)});
    const QString file = path(QStringLiteral("out.png"));
    ASSERT_TRUE(TestSupport::writeFile(file, "the old file"));
    CanvasExport::exportTo(*document, &window, file, false);
    // The job hasn't run yet, and starting it must not have emptied or removed the old file.
    EXPECT_EQ(TestSupport::readFile(file), QByteArray("the old file"));
    fake.settle();
    EXPECT_EQ(PictureFixtures::formatOf(TestSupport::readFile(file)), "png");
    // No temporary file may stay beside the result.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("out.png")});
}

TEST_F(CanvasExportTest, ClosingDuringAnExportWaitsForIt)
{
    store().setItems({box(0, 0, 100, 100)});
    const QString closed = path(QStringLiteral("closed.png"));
    CanvasExport::exportTo(*document, &window, closed, false);
    // Read before closing, since closing removes the folder and the test needs its path
    // afterwards.
    const QString folder = store().folder();
    document->close();
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Read without settling first: close() itself must not return until the picture is written.
    EXPECT_EQ(PictureFixtures::formatOf(TestSupport::readFile(closed)), "png");

    // A document that goes without closing waits too.
    renewDocument();
    store().setItems({box(0, 0, 100, 100)});
    const QString dropped = path(QStringLiteral("dropped.png"));
    CanvasExport::exportTo(*document, &window, dropped, false);
    document.reset();
    fake.settle();
    EXPECT_EQ(PictureFixtures::formatOf(TestSupport::readFile(dropped)), "png");
}

TEST_F(CanvasExportTest, ACanvasOfArrowsAloneIsEmpty)
{
    const CanvasItem one = box(0, 0, 100, 100);
    const CanvasItem two = box(300, 0, 100, 100);
    store().setItems({one, two, arrow(one, two)});
    // Deleting what an arrow joins takes the arrow along: no command leaves arrows alone.
    store().setSelectedIDs({one.id, two.id});
    store().deleteSelection();
    EXPECT_TRUE(store().items().isEmpty());

    // Puts in the state that deletion can't produce. There is then nothing to export, so no dialog
    // opens, and a direct call writes no file, shows no alert and leaves no export marked as
    // running.
    store().setItems({arrow(one, two)});
    EXPECT_FALSE(CanvasExport::canExport(store().items()));
    CanvasExport::beginExport(*document, &window, false);
    EXPECT_TRUE(window.findChildren<QFileDialog *>().isEmpty());
    exportTo(path(QStringLiteral("arrows.png")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("arrows.png"))));
    EXPECT_TRUE(fake.fakeAlerts.sheets.isEmpty());
    EXPECT_FALSE(view().exportingNow);
}

} // namespace
