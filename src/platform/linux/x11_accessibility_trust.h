#pragma once

#include "platform/accessibility_trust.h"

// Posting into other applications works wherever the X server offers XTEST; there is
// nothing to ask the user for.
class X11AccessibilityTrust : public AccessibilityTrust
{
public:
    X11AccessibilityTrust();
    bool isTrusted() const override { return m_trusted; }
    bool requestTrust() override { return m_trusted; }
    // The server's extensions stay what they were at the start.
    bool canChange() const override { return false; }

private:
    bool m_trusted = false;
};
