#pragma once

#include "platform/auto_repeat_filter.h"
#include "platform/hot_key_center.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>

typedef struct _XDisplay Display;

// Global hot keys as passive key grabs on the root window. The presses arrive through
// Qt's connection, so they are picked out of its native events on the main thread.
class X11HotKeyCenter : public HotKeyCenter, public QAbstractNativeEventFilter
{
public:
    X11HotKeyCenter();
    ~X11HotKeyCenter() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool grab(quint32 keyCode, quint32 modifiers) override;
    void ungrab(quint32 keyCode, quint32 modifiers) override;

private:
    Display *m_display = nullptr;
    unsigned long m_root = 0;
    unsigned int m_numLockMask = 0;
    QList<std::pair<quint32, quint32>> m_grabbed;
    // A held hot key fires once, not at every auto-repeat.
    AutoRepeatFilter m_repeats;
    // Holds the presses on their way to the main loop; they go with it.
    QObject m_deliveries;
};
