#pragma once

#include <QWidget>

class Updates;

// The Updates section: installing automatically, the version and checking now.
class UpdateSettings : public QWidget
{
    Q_OBJECT
public:
    UpdateSettings(Updates &updates, bool automatic, QWidget *parent = nullptr);
};
