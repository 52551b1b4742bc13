#pragma once

#include <QObject>

// The one software-update wrapper, created on first use.
class Updates : public QObject
{
    Q_OBJECT
public:
    static Updates &shared();
    // Drops the shared instance, for tests that install another platform.
    static void resetShared();

    bool available() const { return m_available; }
    bool canCheck() const { return m_canCheck; }
    void checkForUpdates();
    bool automaticallyDownloads() const;
    // Checks stay on; only downloading follows the choice.
    void setAutomaticInstalls(bool on);

Q_SIGNALS:
    void changed();

private:
    Updates();
    void setAvailable(bool value);
    void setCanCheck(bool value);

    bool m_available = false;
    bool m_canCheck = false;
};
