#pragma once

#include "platform/window_states.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class FakeWindowStates : public WindowStates
{
public:
    QHash<const QWidget *, bool> above;
    QHash<const QWidget *, bool> allDesktops;
    QList<const QWidget *> movedToCurrentDesktop;

    void setKeepAbove(QWidget *window, bool value) override { above[window] = value; }
    void setOnAllDesktops(QWidget *window, bool value) override { allDesktops[window] = value; }
    void moveToCurrentDesktop(QWidget *window) override { movedToCurrentDesktop.append(window); }

    bool isAbove(const QWidget *window) const { return above.value(window, false); }
};
