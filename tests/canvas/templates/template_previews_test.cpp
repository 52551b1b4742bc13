/*
 * Tests the cache of template previews, which loads pictures from a folder and renders those it
 * lacks. Calling start() puts one job on the dispatcher; its results come back through the main
 * queue, fill images() and raise changed. The fixture's tests run both queues by hand on a fake
 * platform, so each stage can be looked at separately. The two tests at the end use real threads
 * to check that work stops when the instance goes or is told to stop.
 */
#include "canvas/templates/template_previews.h"
#include "platform/fake/fake_platform.h"
#include "platform/linux/qt_main_queue.h"
#include "platform/linux/system_clock.h"
#include "platform/linux/thread_dispatcher.h"
#include "platform/paths.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

// A cache folder beside other entries of the same parent, on the fake platform's queues.
class TemplatePreviewsTest : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so the platform is there before
    // the previews and outlives them.
    FakePlatform fake;
    QTemporaryDir parent;
    // Needs the parent folder's path, so it must stay below parent and above previews.
    QString folder = parent.filePath(QStringLiteral("TemplatePreviews-v7"));
    TemplatePreviews previews {folder};
    // Templates in the order in which their pictures first appeared.
    QList<CanvasTemplate> arrivals;
    QSet<CanvasTemplate> seen;

    void SetUp() override
    {
        // Connected before a test calls start(), so no arrival is missed.
        QObject::connect(&previews, &TemplatePreviews::changed, [this] { recordArrivals(); });
    }

    QString file(CanvasTemplate tpl) const
    {
        return QDir(folder).filePath(tpl.caseName() + QStringLiteral(".png"));
    }

    // Every template's file but those listed, holding a small picture.
    void fillCacheExcept(const QList<CanvasTemplate> &left)
    {
        // Saving does not create folders, so the cache folder has to exist first. The pictures are
        // 8 x 5 while rendered ones measure 1400 on the longer side, so their size tells the two
        // apart.
        QDir().mkpath(folder);
        QImage small(8, 5, QImage::Format_RGB32);
        small.fill(Qt::gray);
        for (const CanvasTemplate tpl : CanvasTemplate::allCases()) {
            if (!left.contains(tpl)) {
                // A failed ASSERT returns from its function, which is why it can stand only in one
                // that returns void.
                ASSERT_TRUE(small.save(file(tpl), "PNG"));
            }
        }
    }

    void recordArrivals()
    {
        // The signal is taken without saying which template came, so all are compared with those
        // seen before. Pictures that came under one signal would be noted in case order.
        for (const CanvasTemplate tpl : CanvasTemplate::allCases())
            if (previews.images().contains(tpl) && !seen.contains(tpl)) {
                seen.insert(tpl);
                arrivals.append(tpl);
            }
    }

    static QStringList scratchFolders()
    {
        // Hidden and system entries are listed too, so that leftovers of any kind show up.
        return QDir(Paths::userTemporary())
            .entryList({QStringLiteral("tavelko-template-*")},
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

} // namespace

TEST_F(TemplatePreviewsTest, AnEmptyCacheRendersEveryTemplateInCaseOrderOneByOne)
{
    previews.start();
    EXPECT_TRUE(previews.images().isEmpty());
    // All the rendering is one job. Its results wait on the main queue until runPending() below.
    ASSERT_EQ(fake.fakeDispatcher.runGlobal(), 1);

    QList<int> sizes;
    // Connected between the job and its delivery, which is early enough because no result has been
    // handed over yet.
    QObject::connect(&previews, &TemplatePreviews::changed, [&] { sizes.append(previews.images().size()); });
    fake.fakeMainQueue.runPending();
    EXPECT_EQ(arrivals, CanvasTemplate::allCases());
    // Each signal adds exactly one picture. Delivery in batches would skip numbers.
    EXPECT_EQ(sizes, (QList<int> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    for (const CanvasTemplate tpl : CanvasTemplate::allCases()) {
        SCOPED_TRACE(tpl.caseName().toStdString());
        QImageReader reader(file(tpl));
        EXPECT_EQ(reader.format(), "png");
        const QSize size = reader.size();
        // The longer side is fixed at 1400, whether the template is wide or tall.
        EXPECT_EQ(std::max(size.width(), size.height()), 1400);
        EXPECT_EQ(previews.images().value(tpl).size(), size);
    }
    EXPECT_TRUE(scratchFolders().isEmpty());
}

// The cache is read on the worker through the checked reader: the main thread decodes nothing,
// and whatever is no PNG under a preview's name is drawn again.
TEST_F(TemplatePreviewsTest, CachedPicturesArriveFromTheWorkerAndAnythingButAPngIsRenderedAgain)
{
    // One case each: Storyboard has no file at all, Team Roles gets plain text, Mood Board an SVG
    // and Site Map a JPEG, the last three under a .png name.
    const QList<CanvasTemplate> renderedAgain {CanvasTemplate::MoodBoard, CanvasTemplate::Storyboard,
        CanvasTemplate::TeamRoles, CanvasTemplate::SiteMap};
    fillCacheExcept(renderedAgain);
    ASSERT_TRUE(TestSupport::writeFile(file(CanvasTemplate::TeamRoles), "not a picture"));
    ASSERT_TRUE(TestSupport::writeFile(file(CanvasTemplate::MoodBoard),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"5\"><rect width=\"8\" "
        "height=\"5\"/></svg>"));
    // A readable picture of the same size as the cached ones, so only its format can give it away.
    QImage jpeg(8, 5, QImage::Format_RGB32);
    jpeg.fill(Qt::gray);
    ASSERT_TRUE(jpeg.save(file(CanvasTemplate::SiteMap), "JPEG"));

    previews.start();
    EXPECT_TRUE(previews.images().isEmpty());
    fake.settle();

    // The cached ones first, then those drawn again, each in case order.
    QList<CanvasTemplate> cached;
    QList<CanvasTemplate> drawn;
    for (const CanvasTemplate tpl : CanvasTemplate::allCases())
        (renderedAgain.contains(tpl) ? drawn : cached).append(tpl);
    EXPECT_EQ(arrivals, cached + drawn);
    for (const CanvasTemplate tpl : renderedAgain) {
        SCOPED_TRACE(tpl.caseName().toStdString());
        QImageReader reader(file(tpl));
        EXPECT_EQ(reader.format(), "png");
        // A file left as it was would not have this width; the JPEG, for one, is 8 wide.
        EXPECT_EQ(reader.size().width(), 1400);
    }
    // Still 8 x 5, so a valid cached file was neither redrawn nor scaled.
    EXPECT_EQ(QImageReader(file(CanvasTemplate::WebsiteMood)).size(), QSize(8, 5));
    EXPECT_EQ(previews.images().value(CanvasTemplate::WebsiteMood).size(), QSize(8, 5));
    EXPECT_TRUE(scratchFolders().isEmpty());
}

TEST_F(TemplatePreviewsTest, ASecondStartDoesNothing)
{
    fillCacheExcept({CanvasTemplate::UserJourney});
    previews.start();
    previews.start();
    // A second job would make this 2.
    EXPECT_EQ(fake.fakeDispatcher.runGlobal(), 1);
    EXPECT_TRUE(previews.started());
}

TEST_F(TemplatePreviewsTest, OtherVersionsGoAndOtherEntriesStay)
{
    QTemporaryDir outside;
    ASSERT_TRUE(TestSupport::writeFile(outside.filePath(QStringLiteral("keep")), "x"));
    // The name ending in v70 begins with the whole current name, so comparing beginnings would
    // wrongly keep it. The last two lack the "-v" part and must stay.
    for (const char *name : {"TemplatePreviews-v5", "TemplatePreviews-v70", "TemplatePreviewsOld", "Other"})
        ASSERT_TRUE(QDir().mkpath(parent.filePath(QString::fromLatin1(name) + QStringLiteral("/sub"))));
    // An old version's name may belong to a plain file, which has to go as well.
    ASSERT_TRUE(TestSupport::writeFile(parent.filePath(QStringLiteral("TemplatePreviews-v4")), "file"));
    // The link must be removed without following it; the file "keep" behind it shows whether that
    // held.
    ASSERT_TRUE(QFile::link(outside.path(), parent.filePath(QStringLiteral("TemplatePreviews-v8"))));
    fillCacheExcept({});

    previews.start();
    EXPECT_EQ(fake.fakeDispatcher.runGlobal(), 1);
    fake.settle();

    // The System filter also lists links whose target is gone, so a leftover link cannot hide.
    const QStringList left
        = QDir(parent.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left, (QStringList {"Other", "TemplatePreviews-v7", "TemplatePreviewsOld"}));
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("keep"))));
    EXPECT_EQ(previews.images().size(), 16);
}

TEST(TemplatePreviews, AJobOutlivingItsInstanceStopsAndHandsNothingBack)
{
    FakePlatform fake;
    QTemporaryDir parent;
    auto previews
        = std::make_unique<TemplatePreviews>(parent.filePath(QStringLiteral("TemplatePreviews-v7")));
    previews->start();
    // Destroys the instance while its job is queued but has not begun.
    previews.reset();
    fake.fakeDispatcher.runGlobal();
    // Zero means that the job posted nothing to the main queue.
    EXPECT_EQ(fake.fakeMainQueue.runPending(), 0);
    EXPECT_TRUE(QDir(parent.filePath(QStringLiteral("TemplatePreviews-v7"))).isEmpty());
}

namespace {

// The Qt event loop and the global thread pool in place of the fakes.
class RealThreads
{
public:
    // Keeps the platform that was installed before, so the destructor can put it back for later
    // tests.
    RealThreads()
    {
        m_threads.clock = &m_clock;
        m_threads.mainQueue = &m_mainQueue;
        m_threads.dispatcher = &m_dispatcher;
        m_previous = Platform::install(&m_threads);
    }
    ~RealThreads()
    {
        // Jobs may still use this platform, so they have to finish before it is replaced and its
        // parts are destroyed.
        m_dispatcher.waitForDone();
        Platform::install(m_previous);
    }

private:
    // The clock, queue and dispatcher stand before the platform that points to them, so they are
    // destroyed after it.
    SystemClock m_clock;
    QtMainQueue m_mainQueue;
    ThreadDispatcher m_dispatcher;
    Platform m_threads;
    Platform *m_previous = nullptr;
};

qsizetype pictureCount(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.png")}).size();
}

} // namespace

TEST(TemplatePreviews, OnRealThreadsPicturesArriveAndAGoneInstanceStopsTheJob)
{
    // Declared first, so it is destroyed last, after the previews and the folder.
    RealThreads threads;
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("TemplatePreviews-v7"));
    auto previews = std::make_unique<TemplatePreviews>(folder);
    previews->start();
    // Waiting this way keeps the event loop running, which results from the worker need in order
    // to arrive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return previews->images().size() >= 2; }, 60000));
    EXPECT_TRUE(previews->images().contains(CanvasTemplate::WebsiteMood));
    EXPECT_TRUE(previews->images().contains(CanvasTemplate::MoodBoard));
    previews.reset();
    // Quitting waits for the pool: the job ends after the template it is on, not after all sixteen.
    QThreadPool::globalInstance()->waitForDone();
    // Lets through whatever was still queued for the destroyed instance; it must do no harm.
    QCoreApplication::processEvents();
    EXPECT_LT(pictureCount(folder), 16);
}

TEST(TemplatePreviews, StoppingWaitsForTheTemplateInHandAndNothingFollows)
{
    RealThreads threads;
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("TemplatePreviews-v7"));
    TemplatePreviews previews(folder);
    previews.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !previews.images().isEmpty(); }, 60000));

    // As the application quits: its fonts go right after, so no template may still be drawing.
    previews.stopRendering();
    // Counted as soon as the stop returns. If a template were still being drawn, its file would
    // raise the second count below.
    const qsizetype written = pictureCount(folder);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(pictureCount(folder), written);
    EXPECT_LT(written, 16);
}
