#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Runs on a real X server (xvfb-run), with every standard folder in a scratch folder.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QTemporaryDir scratch;
    const QByteArray root = scratch.path().toUtf8();
    for (const char *name :
        {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QByteArray folder = root + '/' + name;
        QDir().mkpath(QString::fromUtf8(folder));
        qputenv(name, folder);
    }
    QFile::setPermissions(
        QString::fromUtf8(root + "/XDG_RUNTIME_DIR"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
