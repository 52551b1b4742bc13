#pragma once

#include "platform/platform.h"

#include <memory>

class LinuxWorkspace;

// Owns the real backends and installs them for the life of the application.
class LinuxPlatform : public Platform
{
public:
    LinuxPlatform();
    ~LinuxPlatform();
    LinuxPlatform(const LinuxPlatform &) = delete;
    LinuxPlatform &operator=(const LinuxPlatform &) = delete;

    LinuxWorkspace &linuxWorkspace();

private:
    struct Backends;
    std::unique_ptr<Backends> m_backends;
    Platform *m_previous = nullptr;
};
