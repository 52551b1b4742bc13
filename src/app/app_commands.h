#pragma once

#include <QList>
#include <QObject>

class QAction;
struct AlertRequest;

// The main-menu commands shared by every canvas window: documents, the application's own
// commands (settings, quitting) and help.
class AppCommands : public QObject
{
    Q_OBJECT
public:
    explicit AppCommands(QObject *parent = nullptr);

    // The document commands, then quitting.
    const QList<QAction *> &fileActions() const { return m_fileActions; }
    // What follows the canvas's own editing commands: the settings.
    const QList<QAction *> &editActions() const { return m_editActions; }
    QAction *helpAction() const { return m_help; }

    static void openHelpPage();
    // Says the help page did not open and offers its address to copy.
    static AlertRequest helpFailedAlert();

private:
    QAction *add(QList<QAction *> &menu, const QString &title, const QKeySequence &shortcut,
        const std::function<void()> &action);
    void addSeparator(QList<QAction *> &menu);

    QList<QAction *> m_fileActions;
    QList<QAction *> m_editActions;
    QAction *m_help = nullptr;
};
