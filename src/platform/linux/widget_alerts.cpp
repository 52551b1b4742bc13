#include "platform/linux/widget_alerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QList<QAbstractButton *> fill(QMessageBox &box, const AlertRequest &alert)
{
    box.setWindowTitle(QStringLiteral("Tavelko"));
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);
    box.setIcon(alert.style == AlertRequest::Style::Warning ? QMessageBox::Warning : QMessageBox::NoIcon);
    QList<QAbstractButton *> buttons;
    const QMessageBox::ButtonRole firstRole
        = alert.firstButtonDestructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole;
    for (const QString &title : alert.buttons)
        buttons.append(box.addButton(title, buttons.isEmpty() ? firstRole : QMessageBox::RejectRole));
    if (!buttons.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
        // The last button is the cautious one (Cancel): Escape and closing the box choose it.
        box.setEscapeButton(buttons.last());
    }
    return buttons;
}

// A box that ends without a click (its application quitting) answers with the cautious button, never the
// first one, which may erase or discard.
int answer(const QMessageBox &box, const QList<QAbstractButton *> &buttons)
{
    const int index = static_cast<int>(buttons.indexOf(box.clickedButton()));
    return index < 0 ? static_cast<int>(buttons.size()) - 1 : index;
}

} // namespace

void WidgetAlerts::beginSheet(QWidget *window, const AlertRequest &alert, std::function<void(int)> completion)
{
    auto *box = new QMessageBox(window);
    // The window's light or dark palette reaches the sheet.
    box->setAttribute(Qt::WA_WindowPropagation);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    const QList<QAbstractButton *> buttons = fill(*box, alert);
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, completion] {
        if (completion)
            completion(answer(*box, buttons));
    });
    box->open();
}

int WidgetAlerts::runModal(const AlertRequest &alert)
{
    QMessageBox box;
    const QList<QAbstractButton *> buttons = fill(box, alert);
    box.raise();
    box.activateWindow();
    box.exec();
    return answer(box, buttons);
}

void WidgetAlerts::beep()
{
    QApplication::beep();
}
