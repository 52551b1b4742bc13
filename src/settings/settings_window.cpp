#include "settings/settings_window.h"

#include "platform/symbol_images.h"
#include "settings/about_settings.h"
#include "settings/clipboard_settings.h"
#include "settings/general_settings.h"
#include "settings/screenshot_settings_tab.h"
#include "settings/shortcut_settings.h"

#include <QEvent>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

SettingsWindow::SettingsWindow(SettingsServices services, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Settings"));
    setWindowTitle(QStringLiteral("Tavelko Settings"));
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(false);
    const struct
    {
        QWidget *tab;
        QString title;
        QString symbol;
    } tabs[] = {
        {new GeneralSettings(services), QStringLiteral("General"), QStringLiteral("gearshape")},
        {new ClipboardSettings(services), QStringLiteral("Clipboard"), QStringLiteral("doc.on.clipboard")},
        {new ScreenshotSettingsTab(services), QStringLiteral("Screenshots"),
            QStringLiteral("camera.viewfinder")},
        {new ShortcutSettings(), QStringLiteral("Shortcuts"), QStringLiteral("command")},
        {new AboutSettings(services.makerSite), QStringLiteral("About"), QStringLiteral("info.circle")},
    };
    for (const auto &tab : tabs) {
        tab.tab->setObjectName(tab.title);
        m_tabs->addTab(
            tab.tab, SymbolImages::icon(tab.symbol, palette().color(QPalette::WindowText)), tab.title);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    // One size for every tab (the tallest page's height), so the window stays put while the
    // tabs are browsed.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    fitWidth();
}

void SettingsWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitWidth();
}

void SettingsWindow::fitWidth()
{
    // Wider than its usual width only when a larger desktop font needs it: every tab's label is
    // whole, with no scroll arrows that would hide one.
    if (!m_tabs)
        return;
    QStyleOptionTabWidgetFrame option;
    option.initFrom(m_tabs);
    const int frame = m_tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_tabs);
    const int tabs = m_tabs->tabBar()->sizeHint().width();
    m_tabs->setFixedWidth(qMax(width, tabs + 2 * frame + 2 * tabBarInset));
    if (layout())
        layout()->activate();
}
