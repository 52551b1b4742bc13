// A canvas board in a window of its own, on a store in a temporary folder, for end-to-end
// scripts: "--focus" starts in focus mode (its window drag strip along the top), "--light"
// shows a light canvas, "--text" adds a text box and reports every change of its text with the
// undo step's name. Prints "ready" once the window is shown, with "--text" after the box's
// centre in window coordinates.

#include "canvas/board/board_widget.h"
#include "canvas/board/canvas_view.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/model/canvas_store.h"
#include "platform/linux/linux_platform.h"
#include "platform/main_queue.h"
#include "platform/undo_manager.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    LinuxPlatform platform;
    const QStringList arguments = app.arguments();
    QTemporaryDir folder;
    CanvasStore store(folder.path());
    CanvasViewport viewport;
    viewport.setStore(&store);
    if (arguments.contains(QStringLiteral("--light")))
        store.meta.light = true;
    QList<CanvasItem> items;
    for (int i = 0; i < 6; ++i) {
        CanvasItem note;
        note.id = QUuid::createUuid();
        note.x = 60 + (i % 3) * 260;
        note.y = 80 + (i / 3) * 220;
        note.width = 220;
        note.height = 170;
        note.color
            = QStringList {QStringLiteral("sky"), QStringLiteral("rose"), QStringLiteral("peach")}[i % 3];
        note.title = QStringLiteral("Note %1").arg(i + 1);
        note.text = QStringLiteral("On the board");
        items.append(note);
    }
    CanvasItem box;
    box.id = QUuid::createUuid();
    box.x = 60;
    box.y = 500;
    box.width = 260;
    box.height = 60;
    box.fill = QStringLiteral("clear");
    box.text = QStringLiteral("Words");
    const bool withText = arguments.contains(QStringLiteral("--text"));
    if (withText)
        items.append(box);
    store.setItems(items);
    UndoManager undo;
    store.setUndoManager(&undo);
    QString reported = *box.text;
    QObject::connect(&store, &CanvasStore::stateChanged, &store, [&] {
        const qsizetype index = store.indexOf(box.id);
        const QString text = index >= 0 ? store.items()[index].text.value_or(QString()) : QString();
        if (!withText || text == reported)
            return;
        reported = text;
        std::printf("text=%s undo=%s\n", qPrintable(text), qPrintable(undo.undoActionName()));
        std::fflush(stdout);
    });
    CanvasSettings settings;
    CanvasView view(&store, &settings, &viewport, {}, {});
    view.setWindowTitle(QStringLiteral("Canvas Board"));
    view.resize(900, 600);
    if (arguments.contains(QStringLiteral("--focus")))
        viewport.setFocus(true, true);
    view.show();
    platform.mainQueue->async([&] {
        if (withText) {
            const QPoint centre
                = view.board()->mapTo(&view, viewport.view().toView(box.rect()).center().toPoint());
            std::printf("box %d %d\n", centre.x(), centre.y());
        }
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}
