#include "platform/linux/widget_alerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

int WidgetAlerts::runModal(const AlertRequest &alert)
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Tavelko"));
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);
    box.setIcon(alert.style == AlertRequest::Style::Warning ? QMessageBox::Warning : QMessageBox::NoIcon);
    QList<QAbstractButton *> buttons;
    const QMessageBox::ButtonRole firstRole
        = alert.firstButtonDestructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole;
    for (const QString &title : alert.buttons)
        buttons.append(box.addButton(title, buttons.isEmpty() ? firstRole : QMessageBox::RejectRole));
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    box.raise();
    box.activateWindow();
    box.exec();
    const int index = static_cast<int>(buttons.indexOf(box.clickedButton()));
    return index < 0 ? 0 : index;
}

void WidgetAlerts::beep()
{
    QApplication::beep();
}
