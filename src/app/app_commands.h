#pragma once

#include <QList>
#include <QObject>

class QAction;

// The main-menu commands for canvas documents and help, shared by every canvas window.
class AppCommands : public QObject
{
    Q_OBJECT
public:
    explicit AppCommands(QObject *parent = nullptr);

    const QList<QAction *> &fileActions() const { return m_fileActions; }
    QAction *helpAction() const { return m_help; }

    static void openHelpPage();

private:
    QAction *add(const QString &title, const QKeySequence &shortcut, const std::function<void()> &action);

    QList<QAction *> m_fileActions;
    QAction *m_help = nullptr;
};
