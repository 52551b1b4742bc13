#pragma once

#include "settings/settings_services.h"

#include <QWidget>

class QTabWidget;

// The settings window: five tabs in a framed window, made once and shown again.
class SettingsWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int width = 520;

    explicit SettingsWindow(SettingsServices services, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }

private:
    void fitToTab(int index);

    QTabWidget *m_tabs = nullptr;
    int m_chrome = 0;
};
