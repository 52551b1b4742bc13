#pragma once

#include <QString>

// The standard folders, following the XDG variables so tests can move them.
namespace Paths {
// ~/.local/share
QString applicationSupport();
// ~/.cache/<identifier>
QString caches();
QString temporary();
// <Caches>/tmp, the user's private temporary folder (mode 0700), made when missing; the shared
// temporary folder is open to every user, so nothing of ours goes there under a known name.
QString userTemporary();
// $XDG_RUNTIME_DIR, or the temporary folder when there is none.
QString runtime();
} // namespace Paths
