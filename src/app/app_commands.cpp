/*
 * Builds the actions for the file and edit menus and a separate help action, and carries out what
 * they ask. Document entries go to the shared document controller, looked up when an entry is
 * triggered and not when the menu is built. Help takes a longer path: the workspace tries to open
 * the page, and a failure comes back through the main queue as an alert that offers to copy the
 * address.
 */
#include "app/app_commands.h"

#include "app/app_config.h"
#include "app/app_state.h"
#include "history/clipboard_monitor.h"
#include "platform/alerts.h"
#include "platform/document_controller.h"
#include "platform/main_queue.h"
#include "platform/pasteboard.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "ui/key_sequence_text.h"

#include <QAction>
#include <QApplication>
#include <QPointer>

namespace {
// Without a shared controller the action is dropped silently, so a document entry then does
// nothing.
void withController(const std::function<void(DocumentController &)> &action)
{
    if (DocumentController *controller = DocumentController::shared())
        action(*controller);
}

void copyAddress(const QString &address)
{
    platform().pasteboard->clearContents();
    platform().pasteboard->setString(address);
    ClipboardMonitor::markOwnWriteOfRunning();
}
} // namespace

AppCommands::AppCommands(QObject *parent)
    : QObject(parent)
{
    QList<QAction *> &file = m_fileActions;
    add(file, QStringLiteral("New Canvas"), QKeySequence(Qt::CTRL | Qt::Key_N),
        [] { withController([](DocumentController &c) { c.newDocument(); }); });
    add(file, QStringLiteral("Open…"), QKeySequence(Qt::CTRL | Qt::Key_O),
        [] { withController([](DocumentController &c) { c.openDocument(); }); });
    // Both lambdas hold the action by value, because they run long after the constructor has
    // returned.
    const auto send = [](DocumentAction action) {
        return [action] { withController([action](DocumentController &c) { c.send(action); }); };
    };
    add(file, QStringLiteral("Close"), QKeySequence(Qt::CTRL | Qt::Key_W), send(DocumentAction::Close));
    add(file, QStringLiteral("Save…"), QKeySequence(Qt::CTRL | Qt::Key_S), send(DocumentAction::Save));
    add(file, QStringLiteral("Duplicate"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
        send(DocumentAction::Duplicate));
    add(file, QStringLiteral("Rename…"), QKeySequence(), send(DocumentAction::Rename));
    add(file, QStringLiteral("Move To…"), QKeySequence(), send(DocumentAction::Move));
    // What the application menu holds elsewhere sits where Linux programs put it.
    addSeparator(file);
    add(file, QStringLiteral("Quit Tavelko"), QKeySequence(Qt::CTRL | Qt::Key_Q),
        [] { platform().workspace->terminate(); });
    addSeparator(m_editActions);
    add(m_editActions, QStringLiteral("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
        [] { AppState::shared().openSettingsInFront(); });
    m_help = new QAction(QStringLiteral("Tavelko Help"), this);
    connect(m_help, &QAction::triggered, this, [] { openHelpPage(); });
}

// The action is a child of this object, which deletes it; the list just points to it. An empty
// shortcut leaves the bare title, and shortcut[0] is read only when there is one. A sequence of
// several steps would show its first step in the title.
QAction *AppCommands::add(QList<QAction *> &menu, const QString &title, const QKeySequence &shortcut,
    const std::function<void()> &action)
{
    // The keys column in our words, as every menu writes it.
    auto *item = new QAction(shortcut.isEmpty() ? title : menuEntryText(title, shortcut[0]), this);
    item->setShortcut(shortcut);
    connect(item, &QAction::triggered, this, action);
    menu.append(item);
    return item;
}

// Separators take a place in the list like any action: the one before Quit is index 7 of the file
// list.
void AppCommands::addSeparator(QList<QAction *> &menu)
{
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    menu.append(separator);
}

AlertRequest AppCommands::helpFailedAlert()
{
    AlertRequest alert;
    alert.messageText = QStringLiteral("Tavelko Help couldn't be opened");
    alert.informativeText
        = QStringLiteral("No program on this computer opened the help page. Copy its address and open it "
                         "in a web browser:\n")
        + AppConfig::supportPage;
    // The order matters: openHelpPage takes button 0 as the wish to copy.
    alert.buttons = {QStringLiteral("Copy Address"), QStringLiteral("OK")};
    return alert;
}

void AppCommands::openHelpPage()
{
    // The alert belongs to the window the help was asked from, so it stays above that window.
    const QPointer<QWidget> window = QApplication::activeWindow();
    platform().workspace->openUrlReporting(QUrl(AppConfig::supportPage), [window](bool opened) {
        if (opened)
            return;
        // Asked outside the opener's report, which may come from a finishing process.
        platform().mainQueue->async([window] {
            const auto answered = [](int button) {
                if (button == 0)
                    copyAddress(AppConfig::supportPage);
            };
            // The pointer is null if no window was active or if it was destroyed while the page
            // was being opened. A hidden window cannot carry the sheet either.
            if (window && window->isVisible()) {
                platform().alerts->beginSheet(window, helpFailedAlert(), answered);
                return;
            }
            // With no window to hold the alert, the application comes to the front first. The
            // modal call returns the button, which goes to the same handler as the sheet's answer.
            platform().workspace->activate();
            answered(platform().alerts->runModal(helpFailedAlert()));
        });
    });
}
