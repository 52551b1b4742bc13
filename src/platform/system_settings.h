#pragma once

#include <QUrl>

// Opens a pane of the desktop's settings by its address, as far as the desktop has one.
// Never fails the caller.
class SystemSettings
{
public:
    virtual ~SystemSettings() = default;
    virtual void open(const QUrl &url) = 0;
};
