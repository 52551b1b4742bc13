#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace TestSupport {

// The number after `key` in a /proc file of this process (such as "rchar:" in /proc/self/io);
// -1 when there is none.
inline qint64 procValue(const QString &path, const QByteArray &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace TestSupport
