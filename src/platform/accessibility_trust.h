#pragma once

// Whether this process may post key events into other applications.
class AccessibilityTrust
{
public:
    virtual ~AccessibilityTrust() = default;
    virtual bool isTrusted() const = 0;
    // Whether the trust can change while the process runs; where it cannot, nobody need
    // look again.
    virtual bool canChange() const { return true; }
    // Asks the user to grant trust where the platform has such a prompt; the trust now.
    virtual bool requestTrust() = 0;
};
