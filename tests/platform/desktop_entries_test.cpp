/*
 * Builds two temporary folders of desktop entry files, one for the user and one for the system,
 * and looks up windows by their instance and class names. Each case states the entry id and
 * display name expected, or that nothing is found.
 */
#include "platform/linux/desktop_entries.h"
#include "test_support.h"

#include <gtest/gtest.h>

TEST(DesktopEntries, FindsTheEntryOfAWindowClass)
{
    QTemporaryDir user;
    QTemporaryDir system;
    // The file name without ".desktop" is the entry's id.
    const auto entry = [](const QString &folder, const QString &id, const QByteArray &body) {
        TestSupport::writeFile(folder + '/' + id + ".desktop", body);
    };
    entry(system.path(), QStringLiteral("org.example.Writer"), "[Desktop Entry]\nName=Writer\nExec=writer\n");
    // The second Name belongs to an action group and must not replace "Firefox ESR".
    entry(system.path(), QStringLiteral("firefox-esr"),
        "[Desktop Entry]\nName=Firefox ESR\nStartupWMClass=Firefox-esr\n[Desktop Action new]\nName=New "
        "Window\n");
    entry(system.path(), QStringLiteral("gimp"), "[Desktop Entry]\nName=GNU Image Editor\n");
    // The user's own entry hides the system's.
    entry(user.path(), QStringLiteral("gimp"), "[Desktop Entry]\nName=My Editor\n");
    // With no main group there is no usable entry, so a window named after this file finds
    // nothing.
    entry(system.path(), QStringLiteral("broken"), "[Desktop Action x]\nName=Not the main group\n");

    // Order matters: the user's folder comes first, which is why "gimp" gives "My Editor".
    DesktopEntries entries({user.path(), system.path()});
    struct Case
    {
        QString instance;
        QString wmClass;
        std::optional<QString> id;
        std::optional<QString> name;
    };
    const Case cases[] = {
        {QStringLiteral("writer"), QStringLiteral("org.example.Writer"), QStringLiteral("org.example.Writer"),
            QStringLiteral("Writer")},
        {QStringLiteral("Navigator"), QStringLiteral("Firefox-esr"), QStringLiteral("firefox-esr"),
            QStringLiteral("Firefox ESR")},
        {QStringLiteral("gimp-2.10"), QStringLiteral("Gimp"), QStringLiteral("gimp"),
            QStringLiteral("My Editor")},
        {QStringLiteral("broken"), QStringLiteral("Broken"), std::nullopt, std::nullopt},
        {QStringLiteral("xterm"), QStringLiteral("XTerm"), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto found = entries.find(c.instance, c.wmClass);
        // Two empty optionals compare equal, so the same checks cover the cases where no entry
        // should be found.
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.id) << c.wmClass.toStdString();
        EXPECT_EQ(found ? std::optional(found->name) : std::nullopt, c.name) << c.wmClass.toStdString();
    }
}
