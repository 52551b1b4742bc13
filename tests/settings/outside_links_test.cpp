#include "canvas/document/canvas_document.h"
#include "canvas/document/canvas_document_controller.h"
#include "canvas/document/fake_view_state.h"
#include "history/history_fixtures.h"
#include "history/history_store.h"
#include "platform/fake/fake_platform.h"
#include "platform/linux/json_file_defaults.h"
#include "platform/paths.h"
#include "settings/erase_all.h"
#include "test_support.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

private:
    QTemporaryDir m_dir;
};

// A start, the upkeep, a settings write, a duplicated canvas and Erase All.
void useEverything(FakePlatform &fake)
{
    HistoryStore store;
    store.observeSleep();
    fake.settle();
    JsonFileDefaults settings(JsonFileDefaults::standardPath());
    settings.setBool(QStringLiteral("clearAfterSleep"), false);
    {
        CanvasDocuments documents;
        documents.reopenAutosavedDocuments();
        Document *canvas = documents.openUntitledDocumentAndDisplay();
        canvas->updateChangeCount(ChangeKind::Done);
        canvas->autosave(false, {});
        Document::waitForWrites();
        EXPECT_TRUE(documents.duplicateDocument(canvas));
        for (Document *document : documents.documents())
            document->close();
    }
    EraseAll::setServices({{}, [&store] { store.eraseAll(); }, {}});
    EraseAll::perform();
    EraseAll::setServices({});
    fake.settle();
}

} // namespace

TEST(OutsideLinksTest, NothingIsWrittenOrRemovedThroughALink)
{
    struct Place
    {
        const char *name;
        std::function<QString()> path;
        // The link points at this entry of the outside folder, at the folder itself when null.
        const char *target;
        // A place of ours gets a real entry in place of the link; another program's stays.
        bool ours;
    };
    const Place places[] = {
        {"earlier data folder",
            []() -> QString { return Paths::applicationSupport() + QStringLiteral("/Clipboard"); }, nullptr,
            false},
        {"data folder", []() -> QString { return Paths::applicationSupport() + QStringLiteral("/Tavelko"); },
            nullptr, true},
        {"images folder",
            []() -> QString { return Paths::applicationSupport() + QStringLiteral("/Tavelko/images"); },
            nullptr, true},
        {"settings file", &JsonFileDefaults::standardPath, "file", true},
        {"canvas working folder",
            []() -> QString { return Paths::applicationSupport() + QStringLiteral("/Tavelko Working"); },
            nullptr, true},
        {"autosave folder", &Document::autosaveFolder, nullptr, true},
        {"user temporary folder", []() -> QString { return Paths::caches() + QStringLiteral("/tmp"); },
            nullptr, true},
    };
    for (const Place &place : places) {
        ScratchHistoryHome home;
        const ScratchVariable config("XDG_CONFIG_HOME");
        const ScratchVariable cache("XDG_CACHE_HOME");
        FakePlatform fake;
        const Outside outside;
        const QStringList before = outside.state();
        const QString path = place.path();
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(QFile::link(outside.path(place.target), path)) << place.name;

        useEverything(fake);

        EXPECT_EQ(outside.state(), before) << place.name;
        EXPECT_EQ(QFileInfo(path).isSymLink(), !place.ours) << place.name;
    }
}
