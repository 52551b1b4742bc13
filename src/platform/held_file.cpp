#include "platform/held_file.h"

HeldFile::HeldFile(const QString &path)
    : m_file(path)
{
    m_file.open(QIODevice::ReadOnly);
}

QString HeldFile::path() const
{
    // The descriptor's own entry reaches the open file, even once its name is gone.
    return isHeld() ? QStringLiteral("/proc/self/fd/%1").arg(m_file.handle()) : m_file.fileName();
}
