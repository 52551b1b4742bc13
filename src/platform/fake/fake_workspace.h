/*
 * Answers workspace queries from public fields and records requests such as opened URLs, new
 * instances and terminations without acting on them. Activation of this program and of others is
 * separate: activate() changes only the active flag, while activateApplication() changes the
 * frontmost application and notifies observers.
 */
#pragma once

#include "platform/workspace.h"

#include <QList>
#include <QPointer>

class FakeWorkspace : public Workspace
{
public:
    QList<RunningApplication> running;
    std::optional<RunningApplication> frontmost;
    ActivationPolicy policy = ActivationPolicy::Accessory;
    bool active = false;
    int activateCount = 0;
    // The desktop keeps another application in front.
    bool activationRefused = false;
    QList<QUrl> openedUrls;
    // What openUrlReporting answers.
    bool urlOpens = true;
    QList<QStringList> newInstances;
    bool newInstanceStarts = true;
    int terminateCount = 0;

    QList<RunningApplication> runningApplications() const override { return running; }
    std::optional<RunningApplication> frontmostApplication() const override { return frontmost; }
    void setActivationPolicy(ActivationPolicy value) override { policy = value; }
    ActivationPolicy activationPolicy() const override { return policy; }
    void activate() override
    {
        ++activateCount;
        // A refused request also clears the flag if it was already set.
        active = !activationRefused;
    }
    bool isActive() const override { return active; }
    bool openUrl(const QUrl &url) override
    {
        openedUrls.append(url);
        // Succeeds regardless of urlOpens.
        return true;
    }
    void openUrlReporting(const QUrl &url, std::function<void(bool)> completion) override
    {
        openedUrls.append(url);
        // Runs before this function returns, so callers see the answer synchronously.
        completion(urlOpens);
    }
    bool openNewInstance(const QStringList &arguments) override
    {
        // Recorded even when the start is reported as failed.
        newInstances.append(arguments);
        return newInstanceStarts;
    }
    void terminate() override { ++terminateCount; }
    void observeActivation(QObject *context, ActivationObserver observer) override
    {
        m_observers.append({context, std::move(observer)});
    }

    // Another application comes to the front.
    void activateApplication(const std::optional<RunningApplication> &app)
    {
        // Set first, so an observer that asks for the frontmost application gets the new one.
        frontmost = app;
        for (const auto &[context, observer] : std::as_const(m_observers)) {
            // The QPointer turns null once its context is destroyed, which silences that observer.
            if (context)
                observer(app);
        }
    }

private:
    QList<std::pair<QPointer<QObject>, ActivationObserver>> m_observers;
};
