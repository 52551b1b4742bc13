#pragma once

#include "history/hot_key_registry.h"

#include <QObject>
#include <functional>
#include <memory>

class ClipboardMonitor;
struct ClipItem;
class HistoryPanelController;
class HistoryStore;
class HotKey;
class OnboardingController;
class ScreenshotSetupCard;
class ScreenshotWatcher;
class SettingsWindow;

// The one app-wide owner of the clipboard side's services.
class AppState : public QObject, public HotKeyRegistry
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
    // The history panel's controller, created on first use.
    HistoryPanelController &panel();
    // Created on first use, not started.
    ClipboardMonitor &monitor();
    ScreenshotWatcher &screenshots();

    // Starts the services; called once by the launch sequence.
    void start();
    // Puts a picked history item on the pasteboard, pastes it when trusted, and moves it to
    // the top a moment later.
    void pick(const ClipItem &item);

    static constexpr double pasteDelay = 0.08;
    static constexpr double bumpDelay = 0.8;

    // The settings window, made on first use and shown again after that.
    SettingsWindow &settingsWindow();
    // Shows the settings window in front of other applications.
    void openSettingsInFront();

    // Global hot keys: replaced as a pair from the stored shortcuts.
    void registerHotKeys() override;
    HotKey *hotKey() const override { return m_hotKey.get(); }
    HotKey *canvasHotKey() const override { return m_canvasHotKey.get(); }
    // What the history and the canvas shortcut do.
    void setHotKeyActions(std::function<void()> history, std::function<void()> canvas);

private:
    AppState();

    HistoryStore *m_store = nullptr;
    HistoryPanelController *m_panel = nullptr;
    std::unique_ptr<OnboardingController> m_onboarding;

    std::unique_ptr<HotKey> m_hotKey;
    std::unique_ptr<HotKey> m_canvasHotKey;
    std::function<void()> m_historyHotKeyAction;
    std::function<void()> m_canvasHotKeyAction;
    ClipboardMonitor *m_monitor = nullptr;
    ScreenshotWatcher *m_screenshots = nullptr;
    std::unique_ptr<ScreenshotSetupCard> m_setupCard;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
};
