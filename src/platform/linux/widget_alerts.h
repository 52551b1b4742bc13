/*
 * Shows alerts as Qt message boxes, either blocking or as a sheet on a window.
 */
#pragma once

#include "platform/alerts.h"

class WidgetAlerts : public Alerts
{
public:
    int runModal(const AlertRequest &alert) override;
    void beginSheet(QWidget *window, const AlertRequest &alert, std::function<void(int)> completion) override;
    void beep() override;
};
