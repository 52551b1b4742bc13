#pragma once

#include "history/hud_message.h"
#include "platform/alerts.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the tray menu shows depends on.
struct MenuState
{
    // The updater can offer updates at all; a backend that never does shows no update item.
    bool updatesOffered = false;
    bool updateAvailable = false;
    bool canCheckForUpdates = false;
    // Both global shortcuts exist and are registered.
    bool hotKeysRegistered = false;
    QString historyShortcut;
    QString canvasShortcut;
    // The watched screenshot folder; absent while copying is off.
    std::optional<QString> screenshotFolder;
    bool accessibilityTrusted = false;
    bool paused = false;
    QStringList ignoredApps;

    bool operator==(const MenuState &) const = default;
};

enum class MenuAction {
    None,
    InstallUpdate,
    ChooseAnotherShortcut,
    ShowHistory,
    ShowCanvas,
    OfferScreenshotSetup,
    TurnOffScreenshots,
    TurnOnAutoPaste,
    TogglePaused,
    SaveAgain,
    ClearHistory,
    CheckForUpdates,
    OpenSettings,
    Quit,
};

// One entry of the menu: an item, a separator, or a submenu with its items.
struct MenuEntry
{
    enum class Kind { Item, Separator, Submenu };

    Kind kind = Kind::Item;
    QString title;
    MenuAction action = MenuAction::None;
    // The application name of a "Save from … Again" item.
    QString argument;
    bool enabled = true;
    QKeySequence shortcut;
    QList<MenuEntry> items;

    bool operator==(const MenuEntry &) const = default;
};

// The menu's entries, top to bottom, for the state.
QList<MenuEntry> menuEntries(const MenuState &state);
// An entry's title as a menu row shows it: a global shortcut it names moves to the row's key
// column, lined up with the menu's own keys.
QString rowText(const QString &title);

AlertRequest clearHistoryAlert();
// Asks with the alert above and clears when the user agrees.
void confirmClearHistory(const std::function<void()> &clearHistory);
// Stops copying screenshots, now and at the next launch.
void turnOffScreenshotCopying(const std::function<void()> &stopWatching);

// The tray menu's content and commands. Keeps the paused state and the excluded
// applications in step with "monitorSettingsChanged".
class MenuContent : public QObject
{
    Q_OBJECT
public:
    // The services the commands reach.
    struct Services
    {
        std::function<void()> openSettingsInFront;
        std::function<void()> showHistory;
        std::function<void()> showCanvas;
        std::function<void()> offerScreenshotSetup;
        std::function<void()> stopScreenshots;
        std::function<std::optional<QString>()> screenshotFolder;
        std::function<void(bool)> setPaused;
        std::function<void(const QStringList &)> setIgnoredApps;
        std::function<void(const HUDMessage &)> showHUD;
        std::function<void()> clearHistory;
        std::function<void()> openSettings;
        std::function<void()> quit;
    };

    explicit MenuContent(Services services, QObject *parent = nullptr);
    ~MenuContent() override;

    bool paused() const { return m_paused; }
    const QStringList &ignoredApps() const { return m_ignoredApps; }

    MenuState state() const;
    QList<MenuEntry> entries() const { return menuEntries(state()); }
    void perform(const MenuEntry &entry);

    void reloadSettings();
    void togglePaused();
    void saveAgain(const QString &name);
    void turnOffScreenshots();
    void confirmClearHistory();

Q_SIGNALS:
    void changed();

private:
    Services m_services;
    bool m_paused = false;
    QStringList m_ignoredApps;
    quint64 m_observer = 0;
};
