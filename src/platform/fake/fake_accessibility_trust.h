/*
 * Answers trust queries from a flag the test sets; a request is counted but grants nothing.
 */
#pragma once

#include "platform/accessibility_trust.h"

class FakeAccessibilityTrust : public AccessibilityTrust
{
public:
    bool trusted = false;
    int requestCount = 0;

    bool isTrusted() const override { return trusted; }
    bool requestTrust() override
    {
        ++requestCount;
        return trusted;
    }
};
