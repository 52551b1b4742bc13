#pragma once

#include <QList>

// The largest of the screens' scales, 2 without screens.
double largestBackingScale(const QList<double> &scales);
// The largest device pixel ratio among this application's screens, 2 without any.
double screensBackingScale();
