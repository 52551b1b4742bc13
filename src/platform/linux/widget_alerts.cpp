#include "platform/linux/widget_alerts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {

// A line without spaces (an address, a path) stays whole: the box would break it at any slash
// to keep its narrow width, so the text is made at least as wide as that line.
void keepWholeLines(QMessageBox &box, const QString &text)
{
    for (QLabel *label : box.findChildren<QLabel *>()) {
        if (label->text() != text || text.isEmpty())
            continue;
        // Laid out, the glyphs take their fractional advances.
        const QFontMetricsF metrics(label->font());
        int widest = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (!line.contains(QLatin1Char(' ')))
                widest = std::max(widest, int(std::ceil(metrics.horizontalAdvance(line))) + 2);
        const QScreen *screen = box.screen();
        const int room = screen ? screen->availableGeometry().width() * 3 / 4 : widest;
        label->setMinimumWidth(std::min(widest, room));
    }
}

QList<QAbstractButton *> fill(QMessageBox &box, const AlertRequest &alert)
{
    box.setWindowTitle(QStringLiteral("Tavelko"));
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);
    keepWholeLines(box, alert.informativeText);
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
