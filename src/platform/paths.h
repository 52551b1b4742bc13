#pragma once

#include <QString>

// The standard folders, following the XDG variables so tests can move them.
namespace Paths {
// ~/.local/share
QString applicationSupport();
// ~/.cache/<identifier>
QString caches();
// This user's own temporary folder, <caches>/tmp with mode 0700: the shared one would let
// another user plant our fixed names. A link at it is replaced by a real folder.
QString userTemporary();
// The user's XDG Pictures and Documents folders; they need not exist.
QString pictures();
QString documents();
// $XDG_RUNTIME_DIR, or else a private folder under userTemporary(); empty when that folder
// cannot be made ours.
QString runtime();
} // namespace Paths
