#include "test_support.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Widgets paint offscreen, and every standard folder points into a scratch folder so
    // that no test touches the real home folder.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    const QByteArray root = scratch.path().toUtf8();
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QByteArray folder = root + '/' + name;
        QDir().mkpath(QString::fromUtf8(folder));
        qputenv(name, folder);
    }
    QFile::setPermissions(QString::fromUtf8(root + "/XDG_RUNTIME_DIR"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
