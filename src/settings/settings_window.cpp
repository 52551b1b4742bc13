#include "settings/settings_window.h"

#include "settings/about_settings.h"
#include "settings/clipboard_settings.h"
#include "settings/general_settings.h"
#include "settings/screenshot_settings_tab.h"
#include "settings/shortcut_settings.h"
#include "platform/symbol_images.h"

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
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_tabs->setFixedWidth(width);
    // The tab widget asks for room for its tallest page; the bar and frame are the rest.
    int tallest = 0;
    for (int i = 0; i < m_tabs->count(); ++i)
        tallest = qMax(tallest, m_tabs->widget(i)->sizeHint().height());
    m_chrome = m_tabs->sizeHint().height() - tallest;
    connect(m_tabs, &QTabWidget::currentChanged, this, &SettingsWindow::fitToTab);
    fitToTab(0);
}

void SettingsWindow::fitToTab(int index)
{
    m_tabs->setFixedHeight(m_chrome + m_tabs->widget(index)->sizeHint().height());
    layout()->activate();
}
