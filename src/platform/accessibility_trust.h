#pragma once

// Whether this process may post key events into other applications.
class AccessibilityTrust
{
public:
    virtual ~AccessibilityTrust() = default;
    virtual bool isTrusted() const = 0;
    // Asks the user to grant trust where the platform has such a prompt; the trust now.
    virtual bool requestTrust() = 0;
};
