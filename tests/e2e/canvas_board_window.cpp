// A canvas board in a window of its own, on a store in a temporary folder, for end-to-end
// scripts: "--focus" starts in focus mode (its window drag strip along the top), "--light"
// shows a light canvas. Prints "ready" once the window is shown.

#include "canvas/board/canvas_view.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/model/canvas_store.h"
#include "platform/linux/linux_platform.h"
#include "platform/main_queue.h"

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
    store.setItems(items);
    CanvasSettings settings;
    CanvasView view(&store, &settings, &viewport, {}, {});
    view.setWindowTitle(QStringLiteral("Canvas Board"));
    view.resize(900, 600);
    if (arguments.contains(QStringLiteral("--focus")))
        viewport.setFocus(true, true);
    view.show();
    platform.mainQueue->async([] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}
