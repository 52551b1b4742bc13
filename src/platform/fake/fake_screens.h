#pragma once

#include "platform/screens.h"

// Screens a test lays out, with a pointer it moves.
class FakeScreens : public Screens
{
public:
    QList<ScreenInfo> list {{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)}};
    int mainIndex = 0;
    QPointF mouse {700, 400};
    bool compositing = true;

    QList<ScreenInfo> screens() const override { return list; }
    int mainScreenIndex() const override { return mainIndex; }
    QPointF mouseLocation() const override { return mouse; }
    bool isCompositing() const override { return compositing; }

protected:
    double flipBase() const override
    {
        return list.isEmpty() ? 0 : list.first().frame.y() + list.first().frame.height();
    }
};
