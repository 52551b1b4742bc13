// A canvas board in a window of its own, on a store in a temporary folder, for end-to-end
// scripts: "--focus" starts in focus mode (its window drag strip along the top), "--light"
// shows a light canvas, "--text" adds a text box and reports every change of its text with the
// undo step's name, "--picture" adds a 150 x 100 picture at (40, 40), "--zoom 2" starts at that
// zoom, "--pen" with the pen chosen. Prints "ready" once the window is shown, with "--text"
// after the box's centre in window coordinates, and after each change of the undo stack a line
// "change <undo name> | <kind> <x> <y> <w> <h>; ...". "--picker" reports the note colour
// picker in screen coordinates: "note <x> <y>" (the first note's centre), "swatch <x> <y>" when
// a note's bar shows, "colour <key> <x> <y>" per swatch when the popover opens, "popover closed",
// and "step <undo name> | colour <color> fill <fill>" of the first note for each undo step.
// With "--text" a text editor taking the focus prints "editor focused" and each change in it
// "typed=<text>", so scripts wait on what happened.

#include "canvas/board/board_widget.h"
#include "canvas/board/canvas_view.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/board/sticky_picker_button.h"
#include "canvas/board/sticky_picker_panel.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/model/canvas_store.h"
#include "platform/linux/linux_platform.h"
#include "platform/main_queue.h"
#include "platform/undo_manager.h"
#include "ui/popover.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <cstdio>

namespace {

void printChange(const CanvasStore &store, const UndoManager &undo)
{
    QStringList parts;
    for (const CanvasItem &item : store.items()) {
        const QString kind
            = item.imageName ? QStringLiteral("picture") : item.kind.value_or(QStringLiteral("note"));
        parts.append(QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(kind)
                         .arg(item.x)
                         .arg(item.y)
                         .arg(item.width)
                         .arg(item.height));
    }
    std::printf(
        "change %s | %s\n", qPrintable(undo.undoActionName()), qPrintable(parts.join(QStringLiteral("; "))));
    std::fflush(stdout);
}

QString centre(const QWidget *widget)
{
    const QPoint c = widget->mapToGlobal(widget->rect().center());
    return QStringLiteral("%1 %2").arg(c.x()).arg(c.y());
}

// Reports the colour picker's popover as it opens and closes.
class PickerReporter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *popover = qobject_cast<Popover *>(watched);
        if (popover && event->type() == QEvent::Show) {
            const auto *panel = static_cast<StickyPickerPanel *>(popover->content());
            for (const QString &key : StickyPickerButton::colourKeys())
                std::printf("colour %s %s\n", qPrintable(key), qPrintable(centre(panel->colourButton(key))));
            std::fflush(stdout);
        } else if (popover && event->type() == QEvent::Hide) {
            std::printf("popover closed\n");
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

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
    if (arguments.contains(QStringLiteral("--picture"))) {
        CanvasItem picture;
        picture.id = QUuid::createUuid();
        picture.imageName = picture.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(QColor(90, 150, 220));
        image.save(QDir(folder.path()).filePath(*picture.imageName), "PNG");
        picture.x = 40;
        picture.y = 40;
        picture.width = 150;
        picture.height = 100;
        items = {picture};
    }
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
    QObject::connect(&undo, &UndoManager::changed, &store, [&] { printChange(store, undo); });
    QPointer<QTextEdit> watched;
    QObject::connect(&app, &QApplication::focusChanged, &store, [&](QWidget *, QWidget *now) {
        auto *editor = qobject_cast<QTextEdit *>(now);
        if (!withText || !editor)
            return;
        std::printf("editor focused\n");
        std::fflush(stdout);
        if (editor == watched)
            return;
        watched = editor;
        QObject::connect(editor, &QTextEdit::textChanged, editor, [editor] {
            std::printf("typed=%s\n", qPrintable(editor->toPlainText()));
            std::fflush(stdout);
        });
    });
    const bool withPicker = arguments.contains(QStringLiteral("--picker"));
    if (withPicker) {
        QObject::connect(&undo, &UndoManager::didCloseUndoGroup, &store, [&] {
            const CanvasItem &first = store.items().first();
            std::printf("step %s | colour %s fill %s\n", qPrintable(undo.undoActionName()),
                qPrintable(first.color.value_or(QStringLiteral("-"))),
                qPrintable(first.fill.value_or(QStringLiteral("-"))));
            std::fflush(stdout);
        });
    }
    const qsizetype zoomAt = arguments.indexOf(QStringLiteral("--zoom"));
    if (zoomAt > 0 && zoomAt + 1 < arguments.size())
        viewport.setZoom(arguments[zoomAt + 1].toDouble());
    if (arguments.contains(QStringLiteral("--pen")))
        viewport.setDrawTool(CanvasViewport::DrawTool::Pen);
    CanvasSettings settings;
    CanvasView view(&store, &settings, &viewport, {}, {});
    view.setWindowTitle(QStringLiteral("Canvas Board"));
    view.resize(900, 600);
    if (arguments.contains(QStringLiteral("--focus")))
        viewport.setFocus(true, true);
    view.show();
    PickerReporter reporter;
    QPointer<StickyPickerButton> reportedPicker;
    if (withPicker) {
        app.installEventFilter(&reporter);
        QObject::connect(view.board(), &BoardWidget::updated, &view, [&] {
            CanvasActionBar *bar = view.board()->actionBar();
            StickyPickerButton *picker = bar ? bar->picker() : nullptr;
            if (!picker || picker == reportedPicker)
                return;
            reportedPicker = picker;
            std::printf("swatch %s\n", qPrintable(centre(picker)));
            std::fflush(stdout);
        });
    }
    platform.mainQueue->async([&] {
        if (withPicker) {
            const QPoint note = view.board()->mapToGlobal(
                viewport.view().toView(store.items().first().rect()).center().toPoint());
            std::printf("note %d %d\n", note.x(), note.y());
        }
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
