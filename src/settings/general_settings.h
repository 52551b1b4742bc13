#pragma once

#include "settings/settings_services.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

// The General tab: opening at login, erasing all data, auto paste and updates.
class GeneralSettings : public QWidget
{
    Q_OBJECT
public:
    explicit GeneralSettings(SettingsServices services, QWidget *parent = nullptr);
    ~GeneralSettings() override;

    // Re-reads the login item and the trust, as each showing of the tab does.
    void refreshStatus();
    void refreshAutoPaste();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void launchAtLoginChanged(bool enable);
    void setLoginProblem(bool shown);
    void setLaunchAtLogin(bool enabled);
    void updateAutoPaste();
    void updateLivesIn();

    SettingsServices m_services;
    QCheckBox *m_launchAtLogin = nullptr;
    QWidget *m_approvalRow = nullptr;
    QLabel *m_loginFailure = nullptr;
    QWidget *m_autoPasteOn = nullptr;
    QPushButton *m_turnOnAutoPaste = nullptr;
    QLabel *m_autoPasteFootnote = nullptr;
    QLabel *m_livesIn = nullptr;
    QLabel *m_autoPasteOff = nullptr;
    quint64 m_shortcutsObserver = 0;
    bool m_syncingLogin = false;
    bool m_autoPaste = false;
};
