/*
 * Answers screen queries from public fields, which start out describing a single screen.
 */
#pragma once

#include "platform/screens.h"

// Screens a test lays out.
class FakeScreens : public Screens
{
public:
    QList<ScreenInfo> list {{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)}};
    int mainIndex = 0;
    bool compositing = true;

    QList<ScreenInfo> screens() const override { return list; }
    int mainScreenIndex() const override { return mainIndex; }
    bool isCompositing() const override { return compositing; }

protected:
    double flipBase() const override
    {
        // Bottom edge of the first listed screen, whatever mainIndex says: 0 + 900 = 900 by
        // default.
        return list.isEmpty() ? 0 : list.first().frame.y() + list.first().frame.height();
    }
};
