/*
 * Copies canvas items to the real X clipboard and reads them back through xclip, a separate
 * process, as another application would. This process owns the clipboard and must keep handling
 * events while xclip asks for data. The same copy is read as plain text, as a PNG picture and as
 * the canvas's own format.
 */
#include "canvas/model/canvas_clipping.h"
#include "canvas/model/canvas_store.h"
#include "history/clipboard_monitor.h"
#include "history/picture_fixtures.h"
#include "platform/pasteboard.h"
#include "test_support.h"
#include "x11/x11_fixture.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Reads the clipboard through xclip while this process, its owner, answers.
QByteArray xclipOutput(const QString &target)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
            QStringLiteral("-t"), target});
    // Waits in steps of 10 ms, up to 500 of them, and handles events in between. One long wait
    // would block the answer that xclip itself is waiting for.
    for (int waited = 0; !xclip.waitForFinished(10) && waited < 500; ++waited)
        QCoreApplication::processEvents();
    return xclip.exitCode() == 0 ? xclip.readAllStandardOutput() : QByteArray();
}

} // namespace

using PictureFixtures::png;

TEST_F(X11Fixture, CanvasCopyReachesOtherApplicationsInThreeForms)
{
    QTemporaryDir folder;
    CanvasStore store(folder.path());
    // The file name must match the imageName set below, which is how the store finds the picture.
    ASSERT_TRUE(TestSupport::writeFile(folder.filePath(QStringLiteral("P1.png")), png(30, 20)));
    CanvasItem note;
    note.id = QUuid::createUuid();
    note.text = QStringLiteral("first note");
    note.width = 100;
    note.height = 80;
    CanvasItem picture = note;
    // Copied from the note, so it needs an id of its own and must lose the text to be a picture
    // only.
    picture.id = QUuid::createUuid();
    picture.text.reset();
    picture.imageName = QStringLiteral("P1.png");
    CanvasItem link = note;
    link.id = QUuid::createUuid();
    link.kind = QStringLiteral("link");
    link.text.reset();
    link.url = QStringLiteral("https://example.com/a");
    store.setItems({note, picture, link});
    store.selectAll();

    store.copySelection(pasteboard);
    // The monitor already counts this copy as seen, so it has no new change to pick up.
    EXPECT_EQ(AppState::shared().monitor().lastChange, pasteboard.changeCount());

    // TARGETS lists one type per line; splitting makes the check match whole names.
    const QList<QByteArray> targets = xclipOutput(QStringLiteral("TARGETS")).split('\n');
    for (const char *type : {"com.quorint.tavelko.items", "image/png", "text/plain"})
        EXPECT_TRUE(targets.contains(type)) << type;
    // The picture has no text and adds no line; the link gives its address.
    EXPECT_EQ(xclipOutput(QStringLiteral("text/plain")), "first note\nhttps://example.com/a");
    EXPECT_EQ(QImage::fromData(xclipOutput(QStringLiteral("image/png"))).size(), QSize(30, 20));
    const auto clipping = decodeClipping(xclipOutput(canvasItemsPasteboardType));
    ASSERT_TRUE(clipping);
    EXPECT_EQ(clipping->items.size(), 3);
    // The picture's bytes travel inside the clipping, so pasting does not depend on the folder.
    EXPECT_EQ(clipping->pictures.value(QStringLiteral("P1.png")), png(30, 20));
    pasteboard.clearContents();
}
