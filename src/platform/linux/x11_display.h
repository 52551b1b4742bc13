#pragma once

typedef struct _XDisplay Display;

namespace X11Display {
// Qt's own connection to the X server, or null when the application does not run on X11.
Display *get();
} // namespace X11Display
