#include "platform/linux/url_opener.h"

#include <QFile>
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
        script.write(
            QStringLiteral("#!/bin/sh\n[ \"$1\" = 'https://example.com/a%20b' ] || exit 9\nexit %1\n")
                .arg(c.exitCode)
                .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        std::optional<bool> answer;
        UrlOpener::open(
            QUrl(QStringLiteral("https://example.com/a b")), [&answer](bool opened) { answer = opened; },
            opener);
        EXPECT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }, 20000)) << c.exitCode;
        EXPECT_EQ(answer, c.opened) << c.exitCode;
    }
}
