#pragma once

#include "platform/alerts.h"

class WidgetAlerts : public Alerts
{
public:
    int runModal(const AlertRequest &alert) override;
    void beep() override;
};
