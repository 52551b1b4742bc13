#include "canvas/document/canvas_document.h"
#include "canvas/document/canvas_document_controller.h"
#include "canvas/document/fake_view_state.h"
#include "canvas/templates/template_previews.h"
#include "file_modes.h"
#include "history/history_fixtures.h"
#include "history/history_store.h"
#include "history/picture_fixtures.h"
#include "platform/fake/fake_platform.h"
#include "platform/file_utils.h"
#include "platform/linux/json_file_defaults.h"
#include "platform/paths.h"
#include "settings/erase_all.h"
#include "test_support.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class CanvasDocuments : public CanvasDocumentController
{
protected:
    std::unique_ptr<CanvasViewState> makeViewState() override { return std::make_unique<FakeViewState>(); }
};

// Points one XDG variable at a fresh folder for as long as it lives.
class ScratchVariable
{
public:
    explicit ScratchVariable(const char *name)
        : m_name(name)
        , m_previous(qgetenv(name))
    {
        qputenv(name, m_dir.path().toUtf8());
    }
    ~ScratchVariable() { qputenv(m_name, m_previous); }

private:
    const char *m_name;
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// Another program's folder: a history file, a settings file and a sub-folder.
class Outside
{
public:
    Outside()
    {
        TestSupport::writeFile(path("items.json"), "[]");
        TestSupport::writeFile(path("file"), "{\"theirs\":true}");
        QDir().mkpath(path("sub"));
        TestSupport::writeFile(path("sub/inner"), "theirs");
        // Open to others, as a folder of another program may be: a mode changed through the
        // link shows.
        QFile::setPermissions(path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::ExeOther);
    }
    QString path(const char *name = nullptr) const
    {
        return name ? m_dir.filePath(QString::fromLatin1(name)) : m_dir.path();
    }
    // Every entry below the folder with its mode and bytes.
    QStringList state() const
    {
        QStringList entries {QString::number(QFileInfo(path()).permissions())};
        QDirIterator it(path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            entries.append(QStringLiteral("%1 %2 %3")
                               .arg(info.filePath(), QString::number(info.permissions()),
                                   QString::fromUtf8(TestSupport::readFile(info.filePath()))));
        }
        entries.sort();
        return entries;
    }

    // What another program keeps there: everything but the history file it may share a name with.
    bool keepsTheirs() const
    {
        return TestSupport::readFile(path("file")) == "{\"theirs\":true}"
            && TestSupport::readFile(path("sub/inner")) == "theirs";
    }
    // Gives the folder and everything in it to another user.
    void giveAway(uid_t owner) const
    {
        QDirIterator it(path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), owner, owner), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path()).constData(), owner, owner), 0);
    }

private:
    QTemporaryDir m_dir;
};

// A start, the upkeep, a settings write, a picture copied, a duplicated canvas and Erase All;
// `duringRun` plants a link once the history is up.
void useEverything(FakePlatform &fake, const std::function<void()> &duringRun, bool previews)
{
    HistoryStore store;
    store.observeSleep();
    fake.settle();
    if (duringRun)
        duringRun();
    store.addPNG(PictureFixtures::png(4, 4), std::nullopt);
    fake.settle();
    JsonFileDefaults settings(JsonFileDefaults::standardPath());
    settings.setBool(QStringLiteral("clearAfterSleep"), false);
    {
        CanvasDocuments documents;
        documents.reopenAutosavedDocuments();
        Document *canvas = documents.openUntitledDocumentAndDisplay();
        // The second autosave of a new canvas makes its folder again.
        for (int autosave = 0; autosave < 2; ++autosave) {
            canvas->updateChangeCount(ChangeKind::Done);
            canvas->autosave(false, {});
            Document::waitForWrites();
        }
        EXPECT_TRUE(documents.duplicateDocument(canvas));
        for (Document *document : documents.documents())
            document->close();
    }
    if (previews) {
        TemplatePreviews cache(TemplatePreviews::defaultFolder());
        cache.start();
        fake.settle();
    }
    EraseAll::setServices({{}, [&store] { store.eraseAll(); }, {}});
    EraseAll::perform();
    EraseAll::setServices({});
    fake.settle();
}

QString dataFolder()
{
    return Paths::applicationSupport() + QStringLiteral("/Tavelko");
}

} // namespace

TEST(OutsideLinksTest, NothingIsWrittenOrRemovedThroughALink)
{
    // A link inside our folders, or where a file of ours belongs, is replaced by a real entry;
    // one at the top of our folders that the user made to a folder of their own is followed;
    // another program's folder keeps its link.
    enum class Outcome { Replaced, Followed, Theirs };
    struct Place
    {
        const char *name;
        std::function<QString()> path;
        // The link points at this entry of the outside folder, at the folder itself when null.
        const char *target;
        Outcome outcome;
        // Planted once the history is up rather than before the start.
        bool duringRun = false;
        // The outside folder belongs to another user.
        bool othersFolder = false;
        // Only the template previews' cache needs them drawn.
        bool previews = false;
    };
    const Place places[] = {
        {"earlier data folder",
            []() -> QString { return Paths::applicationSupport() + QStringLiteral("/Clipboard"); }, nullptr,
            Outcome::Theirs},
        {"data folder", &dataFolder, nullptr, Outcome::Followed},
        {"data folder of another user", &dataFolder, nullptr, Outcome::Replaced, false, true},
        {"images folder", []() -> QString { return dataFolder() + QStringLiteral("/images"); }, nullptr,
            Outcome::Replaced},
        {"images folder during the run", []() -> QString { return dataFolder() + QStringLiteral("/images"); },
            nullptr, Outcome::Replaced, true},
        {"settings file", &JsonFileDefaults::standardPath, "file", Outcome::Replaced},
        {"canvas working folder",
            []() -> QString { return Paths::applicationSupport() + QStringLiteral("/Tavelko Working"); },
            nullptr, Outcome::Followed},
        {"autosave folder", &Document::autosaveFolder, nullptr, Outcome::Followed},
        {"autosave folder of another user", &Document::autosaveFolder, nullptr, Outcome::Replaced, false,
            true},
        {"user temporary folder", []() -> QString { return Paths::caches() + QStringLiteral("/tmp"); },
            nullptr, Outcome::Replaced},
        {"template previews' cache", &TemplatePreviews::defaultFolder, nullptr, Outcome::Replaced, false,
            false, true},
    };
    for (const Place &place : places) {
        SCOPED_TRACE(place.name);
        // Only a privileged run can give a folder to another user.
        if (place.othersFolder && ::geteuid() != 0)
            continue;
        ScratchHistoryHome home;
        const ScratchVariable config("XDG_CONFIG_HOME");
        const ScratchVariable cache("XDG_CACHE_HOME");
        FakePlatform fake;
        const Outside outside;
        if (place.othersFolder)
            outside.giveAway(65534);
        const QStringList before = outside.state();
        const QString path = place.path();
        const auto plant = [&] {
            QDir().mkpath(QFileInfo(path).absolutePath());
            FileUtils::removeEntry(path);
            ASSERT_TRUE(QFile::link(outside.path(place.target), path));
        };
        if (!place.duringRun)
            plant();

        useEverything(fake, place.duringRun ? std::function<void()>(plant) : nullptr, place.previews);

        EXPECT_EQ(QFileInfo(path).isSymLink(), place.outcome != Outcome::Replaced);
        if (place.outcome == Outcome::Followed) {
            // Used as ours, yet still the user's: its mode and what else was there stay.
            EXPECT_TRUE(outside.keepsTheirs());
            EXPECT_EQ(TestSupport::modeOf(outside.path()), 0755);
        } else {
            EXPECT_EQ(outside.state(), before);
        }
        if (place.othersFolder)
            outside.giveAway(::geteuid());
    }
}
