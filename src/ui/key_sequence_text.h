#pragma once

#include <QKeyCombination>
#include <QString>

// The keys a Linux user presses for an in-window shortcut, as the desktop writes them:
// "Ctrl+-", "Ctrl+Shift+Z", "Ctrl+\".
QString keySequenceText(QKeyCombination keys);
// "Zoom out (Ctrl+-)".
QString withKeys(const QString &name, QKeyCombination keys);
