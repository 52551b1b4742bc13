#include "canvas/document/canvas_window_fixture.h"
#include "ui/menu_look.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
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
