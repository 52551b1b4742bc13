#include "app/status_item.h"

#include "app/app_state.h"
#include "app/menu_content.h"
#include "app/status_icon.h"
#include "canvas/document/canvas_controller.h"
#include "history-panel/history_panel_controller.h"
#include "history-panel/paste_keystroke.h"
#include "history/clipboard_monitor.h"
#include "history/history_store.h"
#include "history/screenshot_watcher.h"
#include "platform/defaults.h"
#include "platform/platform.h"
#include "platform/pointer.h"
#include "ui/overlays.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

MenuContent::Services services()
{
    MenuContent::Services services;
    services.setPaused = &ClipboardMonitor::setPaused;
    services.setIgnoredApps = [](const QStringList &names) { ClipboardMonitor::setIgnoredApps(names); };
    services.clearHistory = [] { AppState::shared().store().clearHistory(); };
    services.offerScreenshotSetup = [] { AppState::shared().screenshots().offerSetup(); };
    services.stopScreenshots = [] { AppState::shared().screenshots().stop(); };
    // What the watcher watches, not what is stored: a folder deleted or renamed ends the watch
    // while its path stays stored for the next start.
    services.screenshotFolder = [] { return AppState::shared().screenshots().folder(); };
    services.showHUD
        = [](const HUDMessage &message) { showHUD(message.symbol, message.title, message.detail); };
    services.showHistory = [] {
        // The paste goes back to the window the user worked in, as from the shortcut.
        rememberPasteTarget();
        AppState::shared().panel().show();
    };
    services.showCanvas = [] { AppState::shared().canvas().showCanvas(); };
    services.openSettings = [] { AppState::shared().openSettingsInFront(); };
    services.openSettingsInFront = [] { AppState::shared().openSettingsInFront(); };
    services.quit = [] { QCoreApplication::quit(); };
    return services;
}

} // namespace

StatusItem::StatusItem(QObject *parent)
    : QObject(parent)
{
    m_menu = new QMenu();
    m_content = new MenuContent(services(), this);
    m_tray = new QSystemTrayIcon(statusIcon(), this);
    m_tray->setToolTip(QStringLiteral("Tavelko"));
    m_tray->setContextMenu(m_menu);
    // The menu is made anew each time it opens, so it always shows the current state.
    connect(m_menu, &QMenu::aboutToShow, this, &StatusItem::rebuildMenu);
    // A left click is the first one people try on a tray icon: it opens the same menu.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_menu->popup(platform().pointer->position().toPoint());
    });
    rebuildMenu();
    m_tray->show();
}

StatusItem::~StatusItem()
{
    delete m_menu;
}

void StatusItem::rebuildMenu()
{
    // Submenus are the menu's children, which clearing leaves behind.
    for (QMenu *submenu : m_menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        submenu->deleteLater();
    m_menu->clear();
    addEntries(m_menu, m_content->entries());
}

void StatusItem::addEntries(QMenu *menu, const QList<MenuEntry> &entries)
{
    for (const MenuEntry &entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::Separator:
            menu->addSeparator();
            break;
        case MenuEntry::Kind::Submenu:
            addEntries(menu->addMenu(entry.title), entry.items);
            break;
        case MenuEntry::Kind::Item: {
            QAction *action = menu->addAction(rowText(entry.title));
            action->setEnabled(entry.enabled);
            action->setShortcut(entry.shortcut);
            MenuContent *content = m_content;
            connect(action, &QAction::triggered, m_content, [content, entry] { content->perform(entry); });
            break;
        }
        }
    }
}
