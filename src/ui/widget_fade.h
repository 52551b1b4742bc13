#pragma once

#include <functional>

class QWidget;

// Fades a widget's opacity from one value to another over `seconds` with an ease-out curve,
// then runs `done`. With no time (Reduce Motion, or no animation wanted) `done` runs at once.
void fadeWidget(QWidget *widget, double from, double to, double seconds, std::function<void()> done = {});
