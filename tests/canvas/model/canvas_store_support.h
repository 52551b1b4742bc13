/*
 * Gives the canvas tests ready-made items and a fixture that runs a store in a temporary folder on
 * a fake platform. The item builders only fill in a value and touch no store or file; a test
 * passes them to setItems() or openWith(). The fixture's read and write helpers use the same
 * folder as the store, so a test can prepare files before open() and inspect them after a save.
 */
#pragma once

#include "canvas/model/canvas_store.h"
#include "platform/fake/fake_platform.h"
#include "platform/undo_manager.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace CanvasTest {

// Each call makes a new id, so a test that refers to the item later has to keep the returned
// value. A note has no kind set.
inline CanvasItem note(double x, double y, double w = 100, double h = 80)
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.text = QStringLiteral("note");
    item.color = QStringLiteral("yellow");
    item.x = x;
    item.y = y;
    item.width = w;
    item.height = h;
    return item;
}

// Told apart from a note by having an image name and no text. The name comes from the id and is
// therefore unique, but no such file is created here.
inline CanvasItem picture(double x, double y, double w = 200, double h = 100)
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.imageName = item.id.toString(QUuid::WithoutBraces) + QStringLiteral(".png");
    item.x = x;
    item.y = y;
    item.width = w;
    item.height = h;
    return item;
}

inline CanvasItem link(const QString &url, double x, double y, double w, double h)
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.kind = QStringLiteral("link");
    item.url = url;
    item.x = x;
    item.y = y;
    item.width = w;
    item.height = h;
    return item;
}

inline CanvasItem frame(double x, double y, double w, double h)
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.kind = QStringLiteral("frame");
    item.title = QStringLiteral("Frame");
    item.x = x;
    item.y = y;
    item.width = w;
    item.height = h;
    return item;
}

// A red zigzag drawn free-hand.
inline CanvasItem sketch(double x, double y, double w, double h)
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.kind = QStringLiteral("ink");
    item.color = QStringLiteral("red");
    item.strokes = QList<QList<double>> {{0, 0.8, 0.3, 0.2, 0.6, 0.9, 1, 0.1}};
    item.x = x;
    item.y = y;
    item.width = w;
    item.height = h;
    return item;
}

// Only the ids of the ends are kept, so either end may be missing from the store. The 1 by 1 size
// is nominal: where an arrow lies follows from its ends.
inline CanvasItem arrow(const CanvasItem &from, const CanvasItem &to)
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.kind = QStringLiteral("arrow");
    item.from = from.id;
    item.to = to.id;
    item.width = 1;
    item.height = 1;
    return item;
}

// Keeps the list order, so comparing two results checks the order as well as the content.
inline QList<QUuid> idsOf(const QList<CanvasItem> &items)
{
    QList<QUuid> ids;
    for (const CanvasItem &item : items)
        ids.append(item.id);
    return ids;
}

// One store on a scratch working folder, with an undo manager on the virtual clock.
class StoreTest : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order: the store goes first, while the undo manager, the
    // folder and the fake platform it uses still exist.
    FakePlatform fake;
    QTemporaryDir dir;
    UndoManager undo;
    std::unique_ptr<CanvasStore> store;

    QString path(const QString &name) const { return dir.filePath(name); }
    void writeCanvas(const QByteArray &json)
    {
        ASSERT_TRUE(TestSupport::writeFile(path(QStringLiteral("canvas.json")), json));
    }
    void writeBoard(const QByteArray &json)
    {
        ASSERT_TRUE(TestSupport::writeFile(path(QStringLiteral("board.json")), json));
    }
    // Text that does not parse as a JSON array gives an empty array, not a failure of its own.
    QJsonArray savedCanvas() const
    {
        return QJsonDocument::fromJson(TestSupport::readFile(path(QStringLiteral("canvas.json")))).array();
    }
    QJsonObject savedBoard() const
    {
        return QJsonDocument::fromJson(TestSupport::readFile(path(QStringLiteral("board.json")))).object();
    }

    // The constructor reads the folder, so files have to be written before this call. Calling it
    // again replaces the store by one that reads the folder afresh.
    void open()
    {
        store = std::make_unique<CanvasStore>(dir.path());
        store->setUndoManager(&undo);
    }
    void openWith(const QList<CanvasItem> &items)
    {
        open();
        store->setItems(items);
    }
    // Ends the current pass of the event loop, which closes the open undo step.
    void endPass() { fake.fakeMainQueue.runPending(); }
};

} // namespace CanvasTest
