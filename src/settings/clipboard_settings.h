/*
 * Declares a settings page that stores changes as they are made and re-reads what can change
 * elsewhere.
 */
#pragma once

#include "settings/settings_services.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;

// The Clipboard tab: how much is kept, pausing, excluded applications and clearing.
class ClipboardSettings : public QWidget
{
    Q_OBJECT
public:
    // 200 has to stay among these: it is selected when nothing is stored.
    static constexpr int limits[] = {50, 100, 200, 500};

    explicit ClipboardSettings(SettingsServices services, QWidget *parent = nullptr);
    ~ClipboardSettings() override;

    void reloadFromDefaults();
    // Takes the name off the stored ignored list and rebuilds the rows.
    void saveAgain(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void pausedChanged(bool paused);
    void showIgnoredApps();

    SettingsServices m_services;
    QComboBox *m_limit = nullptr;
    QCheckBox *m_clearAfterSleep = nullptr;
    QCheckBox *m_paused = nullptr;
    QFormLayout *m_ignoredRows = nullptr;
    QStringList m_ignoredApps;
    // Identifies the notification observer, which the destructor removes.
    quint64 m_observer = 0;
};
