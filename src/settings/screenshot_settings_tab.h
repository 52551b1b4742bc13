#pragma once

#include "settings/settings_services.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QWidget;

// The Screenshots tab: copying new screenshots on or off, and the folder watched.
class ScreenshotSettingsTab : public QWidget
{
    Q_OBJECT
public:
    explicit ScreenshotSettingsTab(SettingsServices services, QWidget *parent = nullptr);

    // The folder as a person reads it: the home folder as "~/".
    static QString displayPath(const QString &folder, const QString &home);

private:
    void update();

    SettingsServices m_services;
    QPushButton *m_button = nullptr;
    QLabel *m_watchingLabel = nullptr;
    QLabel *m_watching = nullptr;
};
