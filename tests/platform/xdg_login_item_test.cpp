/*
 * Checks the log-in entry that is written as a desktop file under the user's configuration folder.
 * The fixture points XDG_CONFIG_HOME at a temporary folder, so entries land there and vanish with
 * it. The tests register, read the file or the status back, and unregister. They also cover paths
 * that no entry can hold, an entry hidden by hand, and folders that cannot be written.
 */
#include "platform/linux/xdg_login_item.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The variable is redirected in the constructor body, after m_config exists and m_previous has
// kept the old value. The destructor body puts it back before the members go, so the variable does
// not outlast the folder it names.
class XdgLoginItemTest : public ::testing::Test
{
protected:
    XdgLoginItemTest()
        : m_previous(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }
    ~XdgLoginItemTest() override { qputenv("XDG_CONFIG_HOME", m_previous); }

    QString autostart() const { return m_config.path() + QStringLiteral("/autostart"); }

    QTemporaryDir m_config;
    QByteArray m_previous;
    // A path with the characters the Exec key must escape.
    const QString executable = QStringLiteral("/opt/My Apps/100% \"Tavelko\"/TavelkoVantor");
};

} // namespace

TEST_F(XdgLoginItemTest, RegisterWritesAValidEntryAndUnregisterRemovesIt)
{
    XdgLoginItem item(executable);
    EXPECT_EQ(item.status(), LoginItem::Status::NotRegistered);
    EXPECT_EQ(item.registerItem(), std::nullopt);
    EXPECT_EQ(XdgLoginItem::entryPath(), autostart() + QStringLiteral("/com.quorint.tavelko.vantor.desktop"));
    EXPECT_EQ(item.status(), LoginItem::Status::Enabled);

    const QByteArray text = TestSupport::readFile(XdgLoginItem::entryPath());
    // The percent sign is doubled, since a single one starts a field code. A quote becomes two
    // backslashes and a quote: quoting the argument adds one backslash, and the file's string
    // rules double it.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/My Apps/100%% \\\\\"Tavelko\\\\\"/TavelkoVantor\"\n"))
        << text.constData();
    EXPECT_TRUE(text.contains("\nX-GNOME-Autostart-enabled=true\n"));
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {XdgLoginItem::entryPath()});
    // This is also false when the validator cannot be started, so the test needs
    // desktop-file-validate installed.
    ASSERT_TRUE(validate.waitForFinished(10000));
    // The streamed message is evaluated on failure alone. When the exit code is 0 the output is
    // still unread for the next check.
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().constData();
    EXPECT_TRUE(validate.readAllStandardOutput().trimmed().isEmpty());

    // Another executable's entry is not this one's.
    EXPECT_EQ(
        XdgLoginItem(QStringLiteral("/usr/bin/TavelkoVantor")).status(), LoginItem::Status::NotRegistered);

    EXPECT_EQ(item.unregisterItem(), std::nullopt);
    EXPECT_FALSE(QFile::exists(XdgLoginItem::entryPath()));
    EXPECT_EQ(item.status(), LoginItem::Status::NotRegistered);
    // Removing an entry that is already gone counts as success.
    EXPECT_EQ(item.unregisterItem(), std::nullopt);
}

TEST_F(XdgLoginItemTest, PathWithALineBreakOrTabIsRefused)
{
    // The first two paths would add a line of their own to the entry, such as a second Exec or a
    // Hidden key. Tab and delete are refused with the same message.
    for (const char *path : {"/opt/a\nExec=/tmp/other/TavelkoVantor", "/opt/a\r\nHidden=true/TavelkoVantor",
             "/opt/a\tb/TavelkoVantor", "/opt/a\x7f/TavelkoVantor"}) {
        XdgLoginItem item(QString::fromLatin1(path));
        const auto error = item.registerItem();
        ASSERT_TRUE(error.has_value()) << path;
        EXPECT_TRUE(error->contains(QStringLiteral("line break"))) << path;
        EXPECT_FALSE(QFile::exists(XdgLoginItem::entryPath())) << path;
        EXPECT_EQ(item.status(), LoginItem::Status::NotRegistered) << path;
    }
}

// A program path that is not UTF-8 arrives with replacement characters, and no entry can name it.
TEST_F(XdgLoginItemTest, PathThatIsNotUtf8IsRefused)
{
    // In UTF-8, e9 opens a three-byte sequence that the slash cannot continue, and ff and fe occur
    // nowhere.
    for (const QByteArray &bytes :
        {QByteArray("/opt/caf\xe9/TavelkoVantor"), QByteArray("/opt/\xff\xfe/TavelkoVantor")}) {
        const QString decoded = QFile::decodeName(bytes);
        XdgLoginItem item(decoded);
        const auto error = item.registerItem();
        ASSERT_TRUE(error.has_value()) << bytes.constData();
        EXPECT_EQ(*error,
            QStringLiteral("The program's path isn't valid UTF-8 text, so it can't be started at log-in."));
        EXPECT_FALSE(QFile::exists(XdgLoginItem::entryPath()));
        EXPECT_EQ(item.status(), LoginItem::Status::NotRegistered);
    }
    // A path in other scripts is UTF-8 all the same.
    XdgLoginItem item(QStringLiteral("/opt/Café Ярлык/TavelkoVantor"));
    EXPECT_EQ(item.registerItem(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItem::Status::Enabled);
}

TEST_F(XdgLoginItemTest, HiddenEntryIsNotEnabled)
{
    XdgLoginItem item(executable);
    ASSERT_EQ(item.registerItem(), std::nullopt);
    QByteArray text = TestSupport::readFile(XdgLoginItem::entryPath());
    // The Exec line is still intact here, so the status has to take the Hidden key into account
    // and not just the file's presence.
    ASSERT_TRUE(TestSupport::writeFile(XdgLoginItem::entryPath(), text + "Hidden=true\n"));
    EXPECT_EQ(item.status(), LoginItem::Status::NotRegistered);
    // Registering again writes a fresh entry that counts.
    EXPECT_EQ(item.registerItem(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItem::Status::Enabled);
}

TEST_F(XdgLoginItemTest, ReadOnlyFolderReportsAnErrorAndChangesNothing)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    ASSERT_TRUE(QDir().mkpath(autostart()));
    const QString other = autostart() + QStringLiteral("/other.desktop");
    ASSERT_TRUE(TestSupport::writeFile(other, "[Desktop Entry]\n"));
    // Without write permission no file can be created in the folder, though it can still be
    // listed.
    ASSERT_TRUE(QFile::setPermissions(autostart(), QFile::ReadOwner | QFile::ExeOwner));
    XdgLoginItem item(executable);
    const auto error = item.registerItem();
    // Restored before the assertions, since a fatal one would return early and leave a folder
    // whose contents cannot be deleted.
    QFile::setPermissions(autostart(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    // The neighbour is the one file left, so the failed attempt left no partial or temporary file
    // behind.
    EXPECT_EQ(QDir(autostart()).entryList(QDir::Files), QStringList {"other.desktop"});
    EXPECT_EQ(item.status(), LoginItem::Status::NotRegistered);
}

TEST_F(XdgLoginItemTest, UnwritableConfigFolderReportsAnError)
{
    // A folder nobody can make entries in, the superuser included.
    qputenv("XDG_CONFIG_HOME", "/proc/self");
    XdgLoginItem item(executable);
    const auto error = item.registerItem();
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(QStringLiteral("/proc/self/autostart")));
    EXPECT_EQ(item.status(), LoginItem::Status::NotRegistered);
}
