#include "app/status_item.h"

#include "app/status_icon.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

StatusItem::StatusItem(QObject *parent) : QObject(parent)
{
    m_menu = new QMenu();
    m_tray = new QSystemTrayIcon(statusIcon(), this);
    m_tray->setToolTip(QStringLiteral("Tavelko"));
    m_tray->setContextMenu(m_menu);
    // The menu is made anew each time it opens, so it always shows the current state.
    connect(m_menu, &QMenu::aboutToShow, this, &StatusItem::rebuildMenu);
    rebuildMenu();
    m_tray->show();
}

StatusItem::~StatusItem()
{
    delete m_menu;
}

void StatusItem::rebuildMenu()
{
    m_menu->clear();
    m_menu->addAction(QStringLiteral("Quit Tavelko"), QKeySequence(Qt::CTRL | Qt::Key_Q), qApp, &QCoreApplication::quit);
}
