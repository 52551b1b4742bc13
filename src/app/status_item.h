#pragma once

#include <QObject>

class QMenu;
class QSystemTrayIcon;

// The menu-bar extra: the tray icon and its menu.
class StatusItem : public QObject
{
    Q_OBJECT
public:
    explicit StatusItem(QObject *parent = nullptr);
    ~StatusItem() override;

    QMenu *menu() const { return m_menu; }

private:
    void rebuildMenu();

    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_menu = nullptr;
};
