#pragma once

#include <QList>
#include <QObject>

class MenuContent;
class QMenu;
class QSystemTrayIcon;
struct MenuEntry;

// The menu-bar extra: the tray icon and its menu.
class StatusItem : public QObject
{
    Q_OBJECT
public:
    explicit StatusItem(QObject *parent = nullptr);
    ~StatusItem() override;

    QMenu *menu() const { return m_menu; }
    MenuContent &content() const { return *m_content; }

    // Fills the menu with the entries of the current state.
    void rebuildMenu();

private:
    void addEntries(QMenu *menu, const QList<MenuEntry> &entries);

    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_menu = nullptr;
    MenuContent *m_content = nullptr;
};
