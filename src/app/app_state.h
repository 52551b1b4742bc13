#pragma once

#include <QObject>
#include <memory>

class ClipboardMonitor;
struct ClipItem;
class HistoryStore;
class OnboardingController;

// The one app-wide owner of the clipboard side's services.
class AppState : public QObject
{
    Q_OBJECT
public:
    // Created on first use.
    static AppState &shared();
    static bool exists();
    // Drops the shared instance, for tests that install another platform.
    static void resetShared();

    ~AppState() override;

    HistoryStore &store() const { return *m_store; }
    OnboardingController &onboarding() const { return *m_onboarding; }
    // Created on first use, not started.
    ClipboardMonitor &monitor();

    // Starts the services; called once by the launch sequence.
    void start();
    void togglePin(const ClipItem &item);

private:
    AppState();

    HistoryStore *m_store = nullptr;
    std::unique_ptr<OnboardingController> m_onboarding;
    ClipboardMonitor *m_monitor = nullptr;
};
