#include "canvas/document/canvas_title_bar.h"
#include "canvas/document/canvas_window_fixture.h"
#include "ui/menu_look.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QTest>
#include <algorithm>

namespace {

class DocumentDialogsTest : public CanvasWindowFixture
{
protected:
    // Runs `run` and, once its dialog's own event loop is going, reads the dialog and closes it.
    template <typename Run> QString dialogOver(CanvasWindow *window, Run run)
    {
        // Asked for from the window, as its menu or key does.
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        QString seen;
        QMetaObject::invokeMethod(
            qApp,
            [&seen, window] {
                auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (!dialog) {
                    seen = QStringLiteral("no dialog");
                    return;
                }
                seen = dialog->parentWidget() == window ? QStringLiteral("over the window")
                                                        : QStringLiteral("on its own");
                if (dialog->palette().color(QPalette::Window) != window->palette().color(QPalette::Window))
                    seen += QStringLiteral(", another look");
                dialog->reject();
            },
            Qt::QueuedConnection);
        run();
        return seen;
    }
};

} // namespace

// Every dialog asked for from a dark canvas window belongs to it and takes its dark look, as its Export
// dialog does.
TEST_F(DocumentDialogsTest, DialogsTakeTheWindowsLook)
{
    CanvasDocument *document = newCanvas();
    ASSERT_TRUE(document && document->window());
    CanvasWindow *window = document->window();
    m_fake.settle();
    activate(document);
    ASSERT_EQ(QApplication::activeWindow(), window);
    DocumentController &controller = m_documents;
    EXPECT_EQ(dialogOver(window, [&] { controller.DocumentController::runSavePanel(document); }),
        "over the window");
    EXPECT_EQ(dialogOver(window, [&] { controller.DocumentController::runRenamePanel(document); }),
        "over the window");
    EXPECT_EQ(dialogOver(window, [&] { controller.DocumentController::runMovePanel(document); }),
        "over the window");
}

// Save As writes a canvas the open panel lists, whatever extension the name was typed with.
TEST_F(DocumentDialogsTest, SaveAsPutsTheCanvasExtensionOnTheTypedName)
{
    const struct
    {
        const char *typed;
        const char *written;
    } cases[] = {
        {"plan.png", "plan.png.dorel"},
        {"plan", "plan.dorel"},
        {"plan.", "plan.dorel"},
        {"plan.dorel", "plan.dorel"},
        {"Plan.DOREL", "Plan.DOREL"},
        {"Trip 1.5", "Trip 1.5.dorel"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            DocumentController::withExtension(path(QString::fromUtf8(c.typed)), QStringLiteral("dorel")),
            path(QString::fromUtf8(c.written)))
            << c.typed;

    CanvasDocument *document = newCanvas();
    ASSERT_TRUE(document && document->window());
    m_fake.settle();
    activate(document);
    for (const auto &c : cases) {
        QMetaObject::invokeMethod(
            qApp,
            [this, &c] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                dialog->selectFile(path(QString::fromUtf8(c.typed)));
                static_cast<QDialog *>(dialog)->accept();
            },
            Qt::QueuedConnection);
        EXPECT_EQ(m_documents.DocumentController::runSavePanel(document),
            QUrl::fromLocalFile(path(QString::fromUtf8(c.written))))
            << c.typed;
    }
}

// An unchecked box in a dark canvas menu ("…") stands out from the menu at least as clearly as
// on a light one.
TEST(CanvasMenuLook, UncheckedBoxesShowOnTheDarkMenu)
{
    const auto strongestEdge = [](bool light) {
        QMenu menu;
        setMenuLook(&menu, CanvasWindow::canvasPalette(light));
        // No title: only the box is drawn in the row.
        QAction *entry = menu.addAction(QString());
        entry->setCheckable(true);
        menu.adjustSize();
        const QImage shot = menu.grab().toImage();
        const QRect row = menu.actionGeometry(entry);
        const int fill = menu.palette().color(QPalette::Window).lightness();
        int strongest = 0;
        // The box sits before the title, in the row's first 32 points.
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x < row.left() + 32; ++x)
                strongest = std::max(strongest,
                    std::abs(shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio()).lightness() - fill));
        return strongest;
    };
    const int dark = strongestEdge(false);
    EXPECT_GT(dark, 60);
    EXPECT_GE(dark, strongestEdge(true));
}

// The "…" button is lit while the pointer is over it, and no longer once its menu has closed
// with the pointer elsewhere.
TEST_F(DocumentDialogsTest, TheMoreButtonIsLitOnlyUnderThePointer)
{
    CanvasDocument *document = newCanvas();
    ASSERT_TRUE(document && document->window());
    CanvasWindow *window = document->window();
    window->show();
    m_fake.settle();
    activate(document);
    CanvasTitleBar *strip = window->titleBar();
    QAbstractButton *more = strip->button(QStringLiteral("more"));
    QMenu *menu = strip->moreMenu();
    const QPoint centre = more->rect().center();
    const QImage resting = more->grab().toImage();
    QTest::mouseMove(more, centre);
    ASSERT_NE(more->grab().toImage(), resting) << "lit under the pointer";
    const struct
    {
        const char *pointer;
        QPoint closedAt;
        bool lit;
    } cases[] = {
        {"on a menu entry", centre + QPoint(-40, 60), false},
        {"on the button", centre, true},
        {"just past its edge", QPoint(more->width() + 1, centre.y()), false},
    };
    for (const auto &c : cases) {
        QTest::mouseMove(more, centre);
        QTest::mousePress(more, Qt::LeftButton, {}, centre);
        ASSERT_TRUE(menu->isVisible()) << c.pointer;
        m_fake.fakePointer.at = more->mapToGlobal(QPointF(c.closedAt));
        menu->hide();
        QApplication::processEvents();
        EXPECT_EQ(more->grab().toImage() != resting, c.lit) << c.pointer;
        if (!c.lit) {
            QDir().mkpath(QStringLiteral(TAVELKO_BUILD_DIR "/screenshots"));
            strip->grab().save(QStringLiteral(TAVELKO_BUILD_DIR "/screenshots/more_button_after_menu.png"));
        }
    }
}
