#pragma once

#include <QIcon>

// The application's icon, as the desktop entry names it, drawn from the copy built in.
QIcon appIcon();
