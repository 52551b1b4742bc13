#include "history/screen_scale.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

double largestBackingScale(const QList<double> &scales)
{
    return scales.isEmpty() ? 2.0 : *std::max_element(scales.begin(), scales.end());
}

double screensBackingScale()
{
    QList<double> scales;
    // A process without a graphical application has no screens to ask.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        for (const QScreen *screen : QGuiApplication::screens())
            scales.append(screen->devicePixelRatio());
    }
    return largestBackingScale(scales);
}
