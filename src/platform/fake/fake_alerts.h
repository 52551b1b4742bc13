#pragma once

#include "platform/alerts.h"

#include <QList>

class FakeAlerts : public Alerts
{
public:
    QList<AlertRequest> shown;
    int answer = 0;
    int beepCount = 0;

    int runModal(const AlertRequest &alert) override
    {
        shown.append(alert);
        return answer;
    }
    void beep() override { ++beepCount; }
};
