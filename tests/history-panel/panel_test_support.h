#pragma once

#include "history-panel/visible_list.h"
#include "history/history_store.h"
#include "platform/fake/fake_platform.h"

#include <QUuid>

namespace PanelTest {

// A store whose list a test sets directly.
class TestStore : public HistoryStore
{
public:
    TestStore()
    {
        resetVisibleListForTesting();
        setItems({});
    }
    using HistoryStore::setItems;
};

// Items are named by a single word; the name is also their text and seeds their id, so
// expected orders read as lists of names.
inline QUuid idFor(const QString &name)
{
    return QUuid::createUuidV5(QUuid(), name);
}

inline ClipItem textItem(const QString &name, double date = 0, const QString &text = {})
{
    ClipItem item;
    item.id = idFor(name);
    item.kind = ClipKind::Text;
    item.text = text.isEmpty() ? name : text;
    item.fingerprint = name;
    item.date = Timestamp {date};
    return item;
}

inline ClipItem imageItem(const QString &name, double date = 0,
    const QString &imageName = QStringLiteral("00000000-0000-0000-0000-000000000000.png"))
{
    ClipItem item = textItem(name, date);
    item.kind = ClipKind::Image;
    item.text.reset();
    item.imageName = imageName;
    return item;
}

inline ClipItem fileItem(const QString &name, const QString &paths, double date = 0)
{
    ClipItem item = textItem(name, date, paths);
    item.kind = ClipKind::File;
    return item;
}

inline ClipItem pinned(ClipItem item, std::optional<double> pinnedAt = std::nullopt)
{
    item.pinned = true;
    if (pinnedAt)
        item.pinnedAt = Timestamp {*pinnedAt};
    return item;
}

// Puts the pointer at a point in screen coordinates (bottom-left origin).
inline void placeMouse(FakePlatform &fake, const QPointF &location)
{
    fake.fakePointer.at = fake.fakeScreens.toNative(QRectF(location, QSizeF(0, 0))).topLeft();
}

inline QStringList names(const QList<ClipItem> &items)
{
    QStringList list;
    for (const ClipItem &item : items)
        list.append(item.fingerprint);
    return list;
}

} // namespace PanelTest
