#pragma once

#include "platform/alerts.h"

#include <QList>

class FakeAlerts : public Alerts
{
public:
    QList<AlertRequest> shown;
    int answer = 0;
    // Given in turn to the next modal alerts, before `answer`.
    QList<int> answers;
    int beepCount = 0;

    struct Sheet
    {
        const QWidget *window = nullptr;
        AlertRequest alert;
        std::function<void(int)> completion;
    };
    // Open sheets; a test answers them.
    QList<Sheet> sheets;

    void beginSheet(QWidget *window, const AlertRequest &alert, std::function<void(int)> completion) override
    {
        sheets.append({window, alert, std::move(completion)});
    }
    // Ends the oldest sheet with the button.
    void answerSheet(int button)
    {
        const Sheet sheet = sheets.takeFirst();
        if (sheet.completion)
            sheet.completion(button);
    }

    // Runs while a modal alert waits for its answer, as the events that arrive meanwhile would.
    std::function<void(const AlertRequest &)> whileShown;

    int runModal(const AlertRequest &alert) override
    {
        shown.append(alert);
        if (whileShown)
            whileShown(alert);
        return answers.isEmpty() ? answer : answers.takeFirst();
    }
    void beep() override { ++beepCount; }
};
