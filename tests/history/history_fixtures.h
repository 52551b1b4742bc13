#pragma once

#include "history/clip_item.h"
#include "history/history_store.h"
#include "test_support.h"

#include <QUuid>

// A scratch data folder that the history store looks up afresh when it comes and when it goes;
// declared before anything that opens a store.
class ScratchHistoryHome : public TestSupport::ScratchDataHome
{
public:
    ScratchHistoryHome() { HistoryStore::resetDataFolderForTesting(); }
    ~ScratchHistoryHome() { HistoryStore::resetDataFolderForTesting(); }
};

// A history entry with a fresh id.
inline ClipItem clipItem(
    ClipKind kind, std::optional<QString> text, std::optional<QString> imageName = std::nullopt)
{
    ClipItem item;
    item.id = QUuid::createUuid();
    item.kind = kind;
    item.text = std::move(text);
    item.imageName = std::move(imageName);
    return item;
}
