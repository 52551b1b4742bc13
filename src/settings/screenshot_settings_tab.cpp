/*
 * Builds the Screenshots tab and keeps its button and folder row in step with the
 * ScreenshotWatcher. The watcher's folder is the only state: when it is set, copying is on, and
 * both the button's text and the effect of a click follow from it. The click handler does not
 * touch the tab's widgets; they are refreshed by update when the watcher emits changed.
 */
#include "settings/screenshot_settings_tab.h"

#include "history/key_chord_text.h"
#include "history/screenshot_watcher.h"
#include "history/shortcut.h"
#include "platform/key_positions.h"
#include "settings/settings_form.h"

#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString ScreenshotSettingsTab::displayPath(const QString &folder, const QString &home)
{
    QString path = folder;
    // The slash is part of the match: with home "/home/a", "/home/a/Shots" becomes "~/Shots",
    // while "/home/ab/Shots" and the home folder itself stay as they are.
    return path.replace(home + QLatin1Char('/'), QStringLiteral("~/"));
}

ScreenshotSettingsTab::ScreenshotSettingsTab(SettingsServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    QVBoxLayout *page = SettingsForm::page(this);
    QFormLayout *rows = SettingsForm::rows(SettingsForm::section(page));
    m_button = new QPushButton();
    connect(m_button, &QPushButton::clicked, this, [this] {
        ScreenshotWatcher &watcher = m_services.screenshots();
        // Asked at the time of the click, not remembered, so the action fits the watcher's present
        // state.
        if (watcher.folder()) {
            if (m_services.turnOffScreenshots)
                m_services.turnOffScreenshots();
        } else {
            watcher.offerSetup();
        }
    });
    auto *field = new QWidget();
    auto *fieldLayout = new QHBoxLayout(field);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->addStretch();
    fieldLayout->addWidget(m_button);
    rows->addRow(QStringLiteral("Copy new screenshots"), field);
    m_watchingLabel = new QLabel(QStringLiteral("Watching"));
    m_watching = new QLabel();
    m_watching->setObjectName(QStringLiteral("watching"));
    // A folder's name is shown literally, even if it looks like markup.
    m_watching->setTextFormat(Qt::PlainText);
    m_watching->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_watching->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addRow(m_watchingLabel, m_watching);
    SettingsForm::footer(page,
        QStringLiteral("Each new screenshot goes straight onto your clipboard, so you can paste it with ")
            + keyChordText(Qt::ControlModifier, MacKeyCode::V) + QStringLiteral(". Press ")
            + Shortcut::load(Shortcut::Slot::Canvas).text()
            + QStringLiteral(" to drop the latest one onto your canvas."));
    page->addStretch();

    // The folder follows every change made elsewhere: the set-up card, the tray menu.
    connect(&m_services.screenshots(), &ScreenshotWatcher::changed, this, &ScreenshotSettingsTab::update);
    // Fills in the first texts, since the signal reports only later changes.
    update();
}

void ScreenshotSettingsTab::update()
{
    const std::optional<QString> &folder = m_services.screenshots().folder();
    m_button->setText(folder ? QStringLiteral("Turn Off") : QStringLiteral("Turn On…"));
    m_watchingLabel->setVisible(folder.has_value());
    m_watching->setVisible(folder.has_value());
    m_watching->setText(folder ? displayPath(*folder, QDir::homePath()) : QString());
}
