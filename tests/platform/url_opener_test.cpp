/*
 * Checks how web addresses are handed to the desktop. The first test replaces the opener program
 * with small shell scripts and waits for the callback that reports their exit status. The second
 * asks canOpen() directly, with scratch folders in place of the user's, which kinds of desktop
 * entry, association or browser count as a handler.
 */
#include "platform/linux/url_opener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// The opener's exit status is the answer: xdg-open ends with 3 or 4 when nothing took the address.
TEST(UrlOpener, ReportsWhetherTheOpenerTookTheAddress)
{
    QTemporaryDir dir;
    const struct
    {
        int exitCode;
        bool opened;
    } cases[] = {{0, true}, {3, false}, {4, false}};
    for (const auto &c : cases) {
        const QString opener = dir.filePath(QStringLiteral("opener-%1").arg(c.exitCode));
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script ends with 9 unless the address arrives with its space encoded, so the case
        // expecting true also proves the encoding. QString::arg replaces the lowest-numbered
        // marker, which is %1, and so leaves the %20 in the address alone.
        script.write(
            QStringLiteral("#!/bin/sh\n[ \"$1\" = 'https://example.com/a%20b' ] || exit 9\nexit %1\n")
                .arg(c.exitCode)
                .toUtf8());
        // Closed before it is started: the content must be on disk, and Linux refuses to execute a
        // file that is open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        std::optional<bool> answer;
        UrlOpener::open(
            QUrl(QStringLiteral("https://example.com/a b")), [&answer](bool opened) { answer = opened; },
            opener);
        // The answer arrives through the event loop, which qWaitFor keeps running. The optional
        // stays empty until then, so "no answer" is not mistaken for "not opened".
        EXPECT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }, 20000)) << c.exitCode;
        EXPECT_EQ(answer, c.opened) << c.exitCode;
    }
}

// Without an application for web addresses and without a browser, nothing opens the address,
// and that is known at once; any one of them is enough to hand the address to the opener.
TEST(UrlOpener, KnowsAtOnceWhetherAnythingOpensTheScheme)
{
    const struct
    {
        const char *name;
        // Null when the case needs no file.
        const char *file; // written under the scratch folder
        const char *contents;
        bool browserOnPath;
        bool opens;
    } cases[] = {
        {"nothing", nullptr, nullptr, false, false},
        {"another scheme's application", "data/applications/mail.desktop",
            "[Desktop Entry]\nMimeType=x-scheme-handler/mailto;\n", false, false},
        {"an application's entry", "data/applications/web.desktop",
            "[Desktop Entry]\nMimeType=text/html;x-scheme-handler/https;\n", false, true},
        {"an entry in a subfolder", "data/applications/vendor/web.desktop",
            "[Desktop Entry]\nMimeType=x-scheme-handler/https;\n", false, true},
        {"the user's choice", "config/mimeapps.list",
            "[Default Applications]\nx-scheme-handler/https=web.desktop\n", false, true},
        {"the association cache", "data/applications/mimeinfo.cache",
            "[MIME Cache]\nx-scheme-handler/https=web.desktop;\n", false, true},
        {"a browser on the path", nullptr, nullptr, true, true},
    };
    for (const auto &c : cases) {
        // A new folder for each case, so no entry left by an earlier one can answer for it.
        QTemporaryDir dir;
        const QString root = dir.path();
        // The folders exist in every case, so "nothing" means empty places rather than missing
        // ones.
        QDir().mkpath(root + QStringLiteral("/data/applications"));
        QDir().mkpath(root + QStringLiteral("/config"));
        QDir().mkpath(root + QStringLiteral("/bin"));
        if (c.file) {
            const QString path = root + QLatin1Char('/') + QString::fromUtf8(c.file);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.contents);
        }
        const QString browser = root + QStringLiteral("/bin/scratch-browser");
        if (c.browserOnPath) {
            QFile program(browser);
            ASSERT_TRUE(program.open(QIODevice::WriteOnly));
            program.write("#!/bin/sh\n");
            // A browser counts as a program to run, so the file gets the execute permission.
            program.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        }
        UrlOpener::HandlerPlaces places;
        places.dataFolders = {root + QStringLiteral("/data")};
        places.configFolders = {root + QStringLiteral("/config")};
        // The first name is not expected to exist anywhere, so the search has to go on to the
        // second. That one is a full path and exists just in the case that sets browserOnPath.
        places.browsers = {QStringLiteral("no-such-browser-here"), browser};
        EXPECT_EQ(UrlOpener::canOpen(QStringLiteral("https"), places), c.opens) << c.name;
    }
}
