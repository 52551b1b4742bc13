/*
 * Builds share entries from a source and runs their actions against fakes. A ShareSource carries
 * functions instead of finished values, so the tests can count or record when a value is made.
 * Effects are read back from two places: the ordered call list in fakeShare and the contents of
 * fakePasteboard. Each test declares its FakePlatform before it asks for entries.
 */
#include "platform/fake/fake_platform.h"
#include "ui/share_menu.h"

#include <QMenu>
#include <gtest/gtest.h>

using ShareMenu::ShareKind;
using ShareMenu::ShareSource;
using Call = FakeShareServices::Call;

namespace {

// Keeps the order of the entries, so comparing the result with a list checks their order as well
// as their names.
QStringList titles(const QList<ShareMenu::ShareEntry> &entries)
{
    QStringList list;
    for (const auto &entry : entries)
        list.append(entry.title);
    return list;
}

// Runs the entry of that title.
void choose(const QList<ShareMenu::ShareEntry> &entries, const QString &title)
{
    // A title that matches no entry runs nothing and reports nothing, so callers must check the
    // effect afterwards.
    for (const auto &entry : entries) {
        if (entry.title == title)
            entry.action();
    }
}

} // namespace

TEST(ShareMenu, EntriesByWhatIsShared)
{
    FakePlatform fake;
    int made = 0;
    const auto file = [&made] {
        ++made;
        return QStringLiteral("/tmp/share/Trip.dorel");
    };
    struct Case
    {
        ShareSource source;
        QStringList titles;
    };
    const QString openWith = QStringLiteral("Open With\u2026");
    // The braces fill a source in order: the kind, a path maker, a text maker, a maker of picture
    // bytes, and a function that turns those bytes into a file path. The last case leaves that
    // function out and still lists the file entries, since listing calls none of them.
    const Case cases[] = {
        {{ShareKind::File, file, {}, {}, {}}, {"Email", "Copy", "Show in File Manager"}},
        {{ShareKind::Picture, file, {}, {}, {}}, {"Email", "Copy", "Show in File Manager", openWith}},
        {{ShareKind::Text, {}, [] { return QStringLiteral("-n words"); }, {}, {}}, {"Email", "Copy"}},
        {{ShareKind::PictureData, {}, {}, [] { return QByteArray("png"); }, {}},
            {"Email", "Copy", "Show in File Manager", openWith}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(titles(ShareMenu::entries(c.source)), c.titles);
    // Nothing is produced until an entry is chosen.
    EXPECT_EQ(made, 0);
}

TEST(ShareMenu, EntriesActOnTheValueMadeWhenChosen)
{
    FakePlatform fake;
    const QString path = QStringLiteral("/tmp/share/Trip.dorel");
    const auto files = ShareMenu::entries({ShareKind::Picture, [path] { return path; }, {}, {}, {}});
    for (const char *title : {"Email", "Show in File Manager", "Open With\u2026"})
        choose(files, QString::fromUtf8(title));
    // The comparison covers order and count: each title ran once, and each action got the path
    // from the function.
    EXPECT_EQ(fake.fakeShare.calls,
        (QList<Call> {{"emailFile", path}, {"showInFileManager", path}, {"openWith", path}}));

    choose(files, QStringLiteral("Copy"));
    EXPECT_EQ(fake.fakePasteboard.fileURLs(), QList<QUrl> {QUrl::fromLocalFile(path)});
    // File managers read this format as a verb on the first line, then the file URIs.
    EXPECT_EQ(fake.fakePasteboard.data(QStringLiteral("x-special/gnome-copied-files")),
        QByteArray("copy\nfile:///tmp/share/Trip.dorel"));

    // Without this the three file calls would still be in the list compared below.
    fake.fakeShare.calls.clear();
    const auto text
        = ShareMenu::entries({ShareKind::Text, {}, [] { return QStringLiteral("-n words"); }, {}, {}});
    // The text starts with a dash, like a command-line option, and must still arrive unchanged.
    choose(text, QStringLiteral("Email"));
    choose(text, QStringLiteral("Copy"));
    EXPECT_EQ(fake.fakeShare.calls, (QList<Call> {{"emailText", "-n words"}}));
    EXPECT_EQ(fake.fakePasteboard.string(), QStringLiteral("-n words"));

    // Picture data: copied as a picture, written to a file for the others.
    fake.fakeShare.calls.clear();
    // Gains one string per call of the writer, so its length tells how often a file was made.
    QStringList written;
    const auto data
        = ShareMenu::entries({ShareKind::PictureData, {}, {}, [] { return QByteArray("PNG bytes"); },
            [&written](const QByteArray &png) {
                written.append(QString::fromLatin1(png));
                return QStringLiteral("/tmp/item/Image.png");
            }});
    // Copy has to run before Email here: Email calls the writer, and the list could no longer show
    // that Copy did without it.
    choose(data, QStringLiteral("Copy"));
    EXPECT_EQ(fake.fakePasteboard.data(PasteboardType::png), QByteArray("PNG bytes"));
    EXPECT_TRUE(written.isEmpty());
    choose(data, QStringLiteral("Email"));
    EXPECT_EQ(fake.fakeShare.calls, (QList<Call> {{"emailFile", "/tmp/item/Image.png"}}));
    EXPECT_EQ(written, QStringList {"PNG bytes"});
}

TEST(ShareMenu, AnEmptyValueDoesNothing)
{
    FakePlatform fake;
    // Taken before any action runs, so an equal count at the end means the pasteboard was left
    // alone.
    const qint64 change = fake.fakePasteboard.changeCount();
    const auto none = [] { return QString(); };
    for (const ShareKind kind : {ShareKind::File, ShareKind::Picture}) {
        for (const auto &entry : ShareMenu::entries({kind, none, {}, {}, {}}))
            entry.action();
    }
    // The writer returns a usable path on purpose. If empty bytes got as far as the writer,
    // "/never" would show up in the call list.
    for (const auto &entry : ShareMenu::entries({ShareKind::PictureData, {}, {}, [] { return QByteArray(); },
             [](const QByteArray &) { return QStringLiteral("/never"); }}))
        entry.action();
    EXPECT_TRUE(fake.fakeShare.calls.isEmpty());
    EXPECT_EQ(fake.fakePasteboard.changeCount(), change);
}

TEST(ShareMenu, FillsAMenuThatRunsTheEntries)
{
    FakePlatform fake;
    QMenu menu;
    ShareMenu::fill(
        menu, ShareMenu::entries({ShareKind::File, [] { return QStringLiteral("/a.dorel"); }, {}, {}, {}}));
    // Stops the test here if entries are missing, because at(2) needs three. Index 2 is the third
    // title of a file source, "Show in File Manager".
    ASSERT_EQ(menu.actions().size(), 3);
    menu.actions().at(2)->trigger();
    EXPECT_EQ(fake.fakeShare.calls, (QList<Call> {{"showInFileManager", "/a.dorel"}}));
}
