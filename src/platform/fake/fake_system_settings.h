/*
 * Appends each requested URL to a list without opening it.
 */
#pragma once

#include "platform/system_settings.h"

#include <QList>

class FakeSystemSettings : public SystemSettings
{
public:
    QList<QUrl> opened;
    void open(const QUrl &url) override { opened.append(url); }
};
