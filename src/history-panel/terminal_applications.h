#pragma once

#include <QSet>
#include <QStringList>

// Terminal emulators, by the names their windows carry (WM_CLASS instance or class,
// desktop id), compared without regard to case.
const QSet<QString> &terminalIdentifiers();
bool isTerminalApplication(const QStringList &identifiers);
