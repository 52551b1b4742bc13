#pragma once

#include "platform/fake/fake_platform.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

// What every target needs once: an offscreen application for pictures and fonts, the fake
// platform (virtual clock, nothing touches the real home folder) and a scratch folder.
namespace Fuzz {

inline QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

inline void start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(name, (scratch().path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    static FakePlatform platform;
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString writeScratch(const QString &name, const QByteArray &contents)
{
    const QString path = scratch().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        std::abort();
    return path;
}

// A finding of our own: a rule the reader promises and broke.
inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace Fuzz
