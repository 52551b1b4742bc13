#include "test_support.h"

#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The keys of a desktop-entry style file, read as the file manager reads them.
QMap<QString, QString> entryKeys(const QString &path)
{
    QMap<QString, QString> keys;
    const QStringList lines = QString::fromUtf8(TestSupport::readFile(path)).split(u'\n');
    for (const QString &line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && !line.startsWith(u'#'))
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}
} // namespace

// Installs into a scratch prefix and checks what the file manager reads from there.
TEST(InstallLayoutTest, RegistersTheDocumentTypeAndItsThumbnailer)
{
    QTemporaryDir prefix;
    QProcess install;
    install.start(QStringLiteral("cmake"), {"--install", TAVELKO_BUILD_DIR, "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().constData();

    const auto thumbnailer = entryKeys(prefix.filePath("share/thumbnailers/glimmerel.thumbnailer"));
    EXPECT_EQ(thumbnailer.value("Exec"), QStringLiteral("Glimmerel -s %s %i %o"));
    EXPECT_TRUE(QFileInfo(prefix.filePath("bin/Glimmerel")).isExecutable());
    const QString type = QStringLiteral("application/x-tavelko-canvas");
    EXPECT_EQ(thumbnailer.value("MimeType"), type + u';');

    const auto desktop = entryKeys(prefix.filePath("share/applications/com.quorint.tavelko.vantor.desktop"));
    EXPECT_TRUE(
        QFileInfo(prefix.filePath("bin/" + desktop.value("Exec").section(u' ', 0, 0))).isExecutable());
    EXPECT_TRUE(desktop.value("MimeType").split(u';').contains(type));

    // The compiled mime database maps the extension to the type.
    const QByteArray globs = TestSupport::readFile(prefix.filePath("share/mime/globs2"));
    EXPECT_TRUE(globs.contains(QByteArray(":" + type.toUtf8() + ":*.dorel"))) << globs.constData();
}
