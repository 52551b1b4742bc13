#pragma once

#include "app/history_store.h"
#include "test_support.h"

// A scratch data folder that the history store looks up afresh when it comes and when it goes;
// declared before anything that opens a store.
class ScratchHistoryHome : public TestSupport::ScratchDataHome
{
public:
    ScratchHistoryHome() { HistoryStore::resetDataFolderForTesting(); }
    ~ScratchHistoryHome() { HistoryStore::resetDataFolderForTesting(); }
};
