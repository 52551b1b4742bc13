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

protected:
    void changeEvent(QEvent *event) override;

private:
    // Room kept each side of the tab bar, where styles draw the first tab's overlap.
    static constexpr int tabBarInset = 4;
    void fitWidth();

    QTabWidget *m_tabs = nullptr;
};
