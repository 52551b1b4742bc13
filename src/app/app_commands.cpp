#include "app/app_commands.h"

#include "app/app_config.h"
#include "platform/document_controller.h"
#include "platform/platform.h"
#include "platform/workspace.h"

#include <QAction>

namespace {
void withController(const std::function<void(DocumentController &)> &action)
{
    if (DocumentController *controller = DocumentController::shared())
        action(*controller);
}
} // namespace

AppCommands::AppCommands(QObject *parent) : QObject(parent)
{
    add(QStringLiteral("New Canvas"), QKeySequence(Qt::CTRL | Qt::Key_N),
        [] { withController([](DocumentController &c) { c.newDocument(); }); });
    add(QStringLiteral("Open…"), QKeySequence(Qt::CTRL | Qt::Key_O),
        [] { withController([](DocumentController &c) { c.openDocument(); }); });
    const auto send = [](DocumentAction action) {
        return [action] { withController([action](DocumentController &c) { c.send(action); }); };
    };
    add(QStringLiteral("Close"), QKeySequence(Qt::CTRL | Qt::Key_W), send(DocumentAction::Close));
    add(QStringLiteral("Save…"), QKeySequence(Qt::CTRL | Qt::Key_S), send(DocumentAction::Save));
    add(QStringLiteral("Duplicate"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), send(DocumentAction::Duplicate));
    add(QStringLiteral("Rename…"), QKeySequence(), send(DocumentAction::Rename));
    add(QStringLiteral("Move To…"), QKeySequence(), send(DocumentAction::Move));
    m_help = new QAction(QStringLiteral("Tavelko Help"), this);
    connect(m_help, &QAction::triggered, this, [] { openHelpPage(); });
}

QAction *AppCommands::add(const QString &title, const QKeySequence &shortcut, const std::function<void()> &action)
{
    auto *item = new QAction(title, this);
    item->setShortcut(shortcut);
    connect(item, &QAction::triggered, this, action);
    m_fileActions.append(item);
    return item;
}

void AppCommands::openHelpPage()
{
    platform().workspace->openUrl(QUrl(AppConfig::supportPage));
}
