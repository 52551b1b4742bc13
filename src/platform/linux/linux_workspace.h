/*
 * Joins the single-copy lock, the X11 active-application tracker and Qt's own application calls
 * behind the Workspace interface. The constructor tries to take the lock, and openNewInstance
 * gives it up for the new copy, taking it back if the start fails.
 */
#pragma once

#include "platform/linux/instance_lock.h"
#include "platform/linux/x11_active_application.h"
#include "platform/workspace.h"

class LinuxWorkspace : public Workspace
{
public:
    explicit LinuxWorkspace(const ProcessTable &processes);

    QList<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    // The policy is only stored, for activationPolicy to return.
    void setActivationPolicy(ActivationPolicy policy) override { m_policy = policy; }
    ActivationPolicy activationPolicy() const override { return m_policy; }
    void activate() override;
    bool isActive() const override;
    bool openUrl(const QUrl &url) override;
    void openUrlReporting(const QUrl &url, std::function<void(bool)> completion) override;
    bool openNewInstance(const QStringList &arguments) override;
    void terminate() override;
    void observeActivation(QObject *context, ActivationObserver observer) override;

    InstanceLock &instanceLock() { return m_lock; }

    // This application, as the workspace lists it.
    static RunningApplication self();

private:
    InstanceLock m_lock;
    // Mutable so that the const frontmostApplication can use it as a non-const object.
    mutable X11ActiveApplication m_active;
    ActivationPolicy m_policy = ActivationPolicy::Accessory;
};
