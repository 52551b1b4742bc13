#pragma once

class QWidget;

// The translucent capsule behind the board's floating bars, filling the bar's rectangle.
void paintBarCapsule(QWidget &bar);
