#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <map>

// In-process notifications by name, without payload, posted and delivered on the main thread.
class NotificationCenter
{
public:
    using Token = quint64;

    Token addObserver(const QString &name, std::function<void()> block);
    void removeObserver(Token token);
    void post(const QString &name);
    int observerCount(const QString &name) const;

private:
    struct Observer
    {
        QString name;
        std::function<void()> block;
    };
    std::map<Token, Observer> m_observers;
    Token m_next = 1;
};

namespace Notifications {
inline const QString monitorSettingsChanged = QStringLiteral("monitorSettingsChanged");
inline const QString screenshotCopied = QStringLiteral("TavelkoScreenshotCopied");
// The keyboard layout changed, and with it maybe the key that types V.
inline const QString keyboardLayoutChanged = QStringLiteral("keyboardLayoutChanged");
} // namespace Notifications
