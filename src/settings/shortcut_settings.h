#pragma once

#include <QWidget>

// The Shortcuts tab: a recorder for each of the two global shortcuts.
class ShortcutSettings : public QWidget
{
    Q_OBJECT
public:
    explicit ShortcutSettings(QWidget *parent = nullptr);
};
