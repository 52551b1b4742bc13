#include "platform/tray.h"

#include <QSystemTrayIcon>

namespace {
std::optional<bool> fixedAnswer;
}

bool Tray::isAvailable()
{
    return fixedAnswer ? *fixedAnswer : QSystemTrayIcon::isSystemTrayAvailable();
}

void Tray::setAvailableForTesting(std::optional<bool> available)
{
    fixedAnswer = available;
}
