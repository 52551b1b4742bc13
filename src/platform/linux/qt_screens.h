#pragma once

#include "platform/screens.h"

// The displays as Qt sees them; the compositing manager is asked on X11.
class QtScreens : public Screens
{
public:
    QList<ScreenInfo> screens() const override;
    int mainScreenIndex() const override;
    bool isCompositing() const override;

protected:
    double flipBase() const override;
};
