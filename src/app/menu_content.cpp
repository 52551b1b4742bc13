/*
 * Builds the tray menu's entries and carries out the one chosen. MenuContent::state() takes a
 * fresh snapshot from the updater, the shortcuts, the platform and the services, and menuEntries()
 * turns it into a list without touching anything else. The chosen entry comes back to perform(),
 * which picks the work by its action, not by its title. The paused flag and the excluded
 * applications are kept in fields that reloadSettings() refills from ClipboardMonitor, at
 * construction and on each settings notification. Methods that alter what the menu shows emit
 * changed() once their work is done.
 */
#include "app/menu_content.h"

#include "app/app_state.h"
#include "history/clipboard_monitor.h"
#include "history/hot_key.h"
#include "history/screenshot_watcher.h"
#include "history/shortcut.h"
#include "platform/accessibility_trust.h"
#include "platform/defaults.h"
#include "platform/notification_center.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "settings/updates.h"

namespace {

// Separates a command from its shortcut in an item's title.
const QString shortcutGap = QStringLiteral("    ");

// The kind stays at its default, Item, and the entry starts out enabled; callers adjust the
// returned copy where they need more, such as an argument.
MenuEntry item(const QString &title, MenuAction action)
{
    MenuEntry entry;
    entry.title = title;
    entry.action = action;
    return entry;
}

MenuEntry separator()
{
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::Separator;
    return entry;
}

// Empty parts are skipped, so a trailing slash does no harm: "/home/ann/Shots/" gives "Shots". A
// path without any part, such as "/", comes back whole instead of as an empty name.
QString lastPathComponent(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? path : parts.last();
}

// Each hot key is checked for existence before it is asked, so this can be called while one is
// absent. A single absent or unregistered key makes the result false, which brings up the warning
// entry in the menu.
bool hotKeysRegistered()
{
    const AppState &state = AppState::shared();
    return state.hotKey() && state.hotKey()->isRegistered() && state.canvasHotKey()
        && state.canvasHotKey()->isRegistered();
}

} // namespace

// The last gap counts, because the shortcut stands at the end of the title. "Show Canvas", four
// spaces and "Ctrl+K" become "Show Canvas", a tab and "Ctrl+K"; QMenu draws what follows a tab in
// its shortcut column. A title without the gap is returned unchanged.
QString rowText(const QString &title)
{
    const qsizetype gap = title.lastIndexOf(shortcutGap);
    return gap < 0 ? title : title.left(gap) + QLatin1Char('\t') + title.mid(gap + shortcutGap.size());
}

QList<MenuEntry> menuEntries(const MenuState &state)
{
    QList<MenuEntry> entries;
    if (state.updateAvailable)
        entries << item(QStringLiteral("Update Available · Install…"), MenuAction::InstallUpdate)
                << separator();
    // The warning brings its own separator, so no stray line is left at the top when both keys
    // work.
    if (!state.hotKeysRegistered) {
        entries << item(
            QStringLiteral("Shortcut Isn't Working · Choose Another…"), MenuAction::ChooseAnotherShortcut)
                << separator();
    }
    entries << item(QStringLiteral("Show Clipboard History") + shortcutGap + state.historyShortcut,
        MenuAction::ShowHistory);
    entries << item(
        QStringLiteral("Show Canvas") + shortcutGap + state.canvasShortcut, MenuAction::ShowCanvas);
    entries << separator();
    // One place in the menu holds either the entry that turns copying off or the one that offers
    // it, depending on whether a folder is present. The full path is shortened to its last part
    // for the title.
    if (state.screenshotFolder) {
        entries << item(
            QStringLiteral("✓ Copying Screenshots from ") + lastPathComponent(*state.screenshotFolder),
            MenuAction::TurnOffScreenshots);
    } else {
        entries << item(QStringLiteral("Copy Screenshots Automatically…"), MenuAction::OfferScreenshotSetup);
    }
    if (!state.accessibilityTrusted)
        entries << item(QStringLiteral("Turn On Auto Paste…"), MenuAction::TurnOnAutoPaste);
    entries << item(
        state.paused ? QStringLiteral("Resume Saving Copies") : QStringLiteral("Pause Saving Copies"),
        MenuAction::TogglePaused);
    // Without excluded applications the whole submenu is left out, so it never opens empty.
    if (!state.ignoredApps.isEmpty()) {
        MenuEntry submenu;
        submenu.kind = MenuEntry::Kind::Submenu;
        submenu.title = QStringLiteral("Never Saving From");
        for (const QString &name : state.ignoredApps) {
            MenuEntry again
                = item(QStringLiteral("Save from ") + name + QStringLiteral(" Again"), MenuAction::SaveAgain);
            // The bare name travels beside the title, since perform() passes it on to saveAgain(),
            // which compares it with the stored names.
            again.argument = name;
            submenu.items << again;
        }
        entries << submenu;
    }
    entries << item(QStringLiteral("Clear History (keeps pins)…"), MenuAction::ClearHistory);
    entries << separator();
    if (state.updatesOffered) {
        MenuEntry check = item(QStringLiteral("Check for Updates…"), MenuAction::CheckForUpdates);
        // The entry stays visible but greyed out while a check can't be started; it disappears
        // only when updates aren't offered at all.
        check.enabled = state.canCheckForUpdates;
        entries << check;
    }
    // Without the keys Ctrl+, and Ctrl+Q: they act inside canvas windows, not from the tray.
    entries << item(QStringLiteral("Settings…"), MenuAction::OpenSettings);
    entries << item(QStringLiteral("Quit Tavelko"), MenuAction::Quit);
    return entries;
}

// The order of the buttons matters: confirmClearHistory() takes result 0, the first button, as
// consent. Moving "Clear" means changing that comparison too.
AlertRequest clearHistoryAlert()
{
    AlertRequest alert;
    alert.messageText = QStringLiteral("Clear your clipboard history?");
    alert.informativeText = QStringLiteral("Pinned items are kept. This can't be undone.");
    alert.buttons = {QStringLiteral("Clear"), QStringLiteral("Cancel")};
    alert.firstButtonDestructive = true;
    return alert;
}

MenuContent::MenuContent(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // The fields are filled before the observer is added, so state() is right from the start
    // without waiting for a notification.
    reloadSettings();
    m_observer = platform().notifications->addObserver(
        Notifications::monitorSettingsChanged, [this] { reloadSettings(); });
}

MenuContent::~MenuContent()
{
    // The observer's function captures this object, so it has to be removed before the object
    // goes. The check covers a platform whose notification centre is no longer there.
    if (platform().notifications)
        platform().notifications->removeObserver(m_observer);
}

// Apart from the paused flag and the excluded applications, the values are asked for anew at each
// call. Without a screenshotFolder service the folder stays absent, which the menu shows as
// copying being off; without an accessibility object the trust counts as not given.
MenuState MenuContent::state() const
{
    MenuState state;
    state.updatesOffered = Updates::shared().offersUpdates();
    state.updateAvailable = Updates::shared().available();
    state.canCheckForUpdates = Updates::shared().canCheck();
    state.hotKeysRegistered = hotKeysRegistered();
    state.historyShortcut = Shortcut::load(Shortcut::Slot::History).text();
    state.canvasShortcut = Shortcut::load(Shortcut::Slot::Canvas).text();
    if (m_services.screenshotFolder)
        state.screenshotFolder = m_services.screenshotFolder();
    state.accessibilityTrusted = platform().accessibility && platform().accessibility->isTrusted();
    state.paused = m_paused;
    state.ignoredApps = m_ignoredApps;
    return state;
}

void MenuContent::perform(const MenuEntry &entry)
{
    // Services are optional: a command whose function was left empty does nothing, where calling
    // an empty std::function would throw.
    const auto call = [](const std::function<void()> &service) {
        if (service)
            service();
    };
    switch (entry.action) {
    case MenuAction::None:
        break;
    case MenuAction::ChooseAnotherShortcut:
        call(m_services.openSettingsInFront);
        break;
    case MenuAction::ShowHistory:
        call(m_services.showHistory);
        break;
    case MenuAction::ShowCanvas:
        call(m_services.showCanvas);
        break;
    case MenuAction::OfferScreenshotSetup:
        call(m_services.offerScreenshotSetup);
        break;
    case MenuAction::TurnOffScreenshots:
        turnOffScreenshots();
        break;
    case MenuAction::TurnOnAutoPaste:
        platform().accessibility->requestTrust();
        break;
    case MenuAction::TogglePaused:
        togglePaused();
        break;
    case MenuAction::SaveAgain:
        saveAgain(entry.argument);
        break;
    case MenuAction::ClearHistory:
        confirmClearHistory();
        break;
    // Both update entries lead to the same check. The application is activated first, as it is
    // before the clear-history question.
    case MenuAction::InstallUpdate:
    case MenuAction::CheckForUpdates:
        platform().workspace->activate();
        Updates::shared().checkForUpdates();
        break;
    case MenuAction::OpenSettings:
        call(m_services.openSettings);
        break;
    case MenuAction::Quit:
        call(m_services.quit);
        break;
    }
}

void MenuContent::reloadSettings()
{
    m_paused = ClipboardMonitor::isPaused();
    m_ignoredApps = ClipboardMonitor::ignoredApps();
    Q_EMIT changed();
}

void MenuContent::togglePaused()
{
    // The field flips first, so the service and the on-screen message both receive the new value.
    // Calling this while paused passes false to each.
    m_paused = !m_paused;
    if (m_services.setPaused)
        m_services.setPaused(m_paused);
    if (m_services.showHUD)
        m_services.showHUD(pausedHUD(m_paused));
    Q_EMIT changed();
}

// Starts from the stored list, not from the field, so the list written back is based on what is
// current. removeAll also takes out duplicates of the name, and a name that isn't listed leaves
// the list as it was.
void MenuContent::saveAgain(const QString &name)
{
    QStringList names = ClipboardMonitor::ignoredApps();
    names.removeAll(name);
    if (m_services.setIgnoredApps)
        m_services.setIgnoredApps(names);
    // Read back after writing, so the field holds what was actually stored, even when no
    // setIgnoredApps service was given.
    m_ignoredApps = ClipboardMonitor::ignoredApps();
    Q_EMIT changed();
}

// Watching ends before the stored keys go. An empty function skips only the first step; the keys
// are removed either way, so the setting is off for the next launch.
void turnOffScreenshotCopying(const std::function<void()> &stopWatching)
{
    if (stopWatching)
        stopWatching();
    // Without a stored path copying stays off at the next launch.
    platform().defaults->remove(ScreenshotKeys::screenshotFolderBookmark);
    platform().defaults->remove(ScreenshotKeys::screenshotFolderPath);
}

void confirmClearHistory(const std::function<void()> &clearHistory)
{
    // runModal blocks until a button is chosen. Any result other than 0 leaves the history alone,
    // and so does an empty function, though the question is still asked.
    platform().workspace->activate();
    if (platform().alerts->runModal(clearHistoryAlert()) == 0 && clearHistory)
        clearHistory();
}

void MenuContent::turnOffScreenshots()
{
    turnOffScreenshotCopying(m_services.stopScreenshots);
    Q_EMIT changed();
}

void MenuContent::confirmClearHistory()
{
    ::confirmClearHistory(m_services.clearHistory);
}
