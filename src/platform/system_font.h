#pragma once

#include <QString>

// The family the interface and the canvas draw as the system font: one with real medium and
// semibold faces (scripts/setup-deps installs it).
QString interfaceFamily();
