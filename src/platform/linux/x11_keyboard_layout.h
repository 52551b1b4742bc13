#pragma once

#include "platform/keyboard_layout.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

typedef struct _XDisplay Display;

// The XKB layout of the core keyboard, in its current group. Layout switches and new
// keymaps arrive as XKB events on Qt's connection.
class X11KeyboardLayout : public KeyboardLayout, public QAbstractNativeEventFilter
{
public:
    X11KeyboardLayout();
    ~X11KeyboardLayout() override;

    std::optional<int> keyCodeForCharacter(char16_t character) const override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void scheduleNotice();

    Display *m_display = nullptr;
    int m_eventBase = -1;
    int m_group = -1;
    bool m_noticePending = false;
    QObject m_noticeContext; // cancels a pending notice with this object
};
