#pragma once

#include <QString>

// The standard folders, following the XDG variables so tests can move them.
namespace Paths {
// ~/.local/share
QString applicationSupport();
// ~/.cache/<identifier>
QString caches();
QString temporary();
// This user's own temporary folder, <caches>/tmp with mode 0700: the shared one would let
// another user plant our fixed names.
QString userTemporary();
// The user's XDG Pictures and Documents folders; they need not exist.
QString pictures();
QString documents();
// $XDG_RUNTIME_DIR, or the temporary folder when there is none.
QString runtime();
} // namespace Paths
