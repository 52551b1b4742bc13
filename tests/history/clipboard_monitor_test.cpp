/*
 * Runs the clipboard monitor on a fake platform with a virtual clock and checks what reaches the
 * history store. A typical test starts the monitor, has another application copy, moves the clock
 * or polls by hand, lets queued work settle, and then looks at the store. The monitor has to be
 * started before the copy, since contents already there at launch are not recorded. Some tests let
 * the pasteboard announce its changes instead of being polled, and hold its reads open so that
 * something can happen between a copy and its recording.
 */
#include "history/clipboard_monitor.h"
#include "history/history_fixtures.h"
#include "history/history_store.h"
#include "history/picture_fixtures.h"
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

namespace {

using Contents = QMap<QString, QByteArray>;

// The process id is 42 for every application made here, so only the names and bundle identifiers
// tell them apart.
RunningApplication application(const QString &name)
{
    RunningApplication app;
    app.processIdentifier = 42;
    app.bundleIdentifier = QStringLiteral("org.example.") + name.toLower();
    app.localizedName = name;
    return app;
}

class ClipboardMonitorTest : public ::testing::Test
{
public:
    ClipboardMonitorTest()
    {
        // Set before any monitor starts, so copies have a source application from the first one
        // on.
        fake.fakeWorkspace.frontmost = application(QStringLiteral("Editor"));
        // Built in the body rather than as a plain member, so it sees the frontmost application
        // set above. Settling afterwards lets work queued by its construction finish before a test
        // begins.
        store = std::make_unique<HistoryStore>();
        fake.settle();
    }
    // The monitor works on the store, so it goes first.
    ~ClipboardMonitorTest() override { monitor.reset(); }

    void startMonitor()
    {
        // When a monitor is already running, the assignment destroys it after the new one is built
        // but before that one starts, so two are never started side by side.
        monitor = std::make_unique<ClipboardMonitor>(*store);
        monitor->start();
    }
    // Another application copies; the next poll tick sees it.
    void copy(const Contents &contents)
    {
        fake.fakePasteboard.copyFromOtherApplication(contents);
        fake.advance(ClipboardMonitor::pollInterval);
        // Pictures are converted on a queue after the tick, so without this they would not be in
        // the store yet.
        fake.settle();
    }
    // Gives kind and text as one string to compare, such as "text:word". A picture has no text and
    // reads "image:". Only the first item is looked at, so tests also check the number of items
    // where it matters.
    QString recorded() const
    {
        if (store->items().isEmpty())
            return QStringLiteral("nothing");
        const ClipItem &item = store->items().first();
        return rawValue(item.kind) + QLatin1Char(':') + item.text.value_or(QString());
    }

    // These four are built in this order and destroyed in reverse, so the scratch home and the
    // fake platform outlast the store and the monitor.
    ScratchHistoryHome home;
    FakePlatform fake;
    std::unique_ptr<HistoryStore> store;
    std::unique_ptr<ClipboardMonitor> monitor;
};

// Two real encodings of a 4 by 3 picture. Offering one under the other's type is how the cases
// below make bytes that do not fit their type.
const QByteArray png = PictureFixtures::png(4, 3);
const QByteArray tiff = PictureFixtures::encoded(QImage(4, 3, QImage::Format_RGB32), "tiff");

} // namespace

TEST_F(ClipboardMonitorTest, OrderOfPreference)
{
    startMonitor();
    // Addresses end in carriage return and line feed, and %20 stands for a space. The entry is
    // expected to hold plain paths joined by a single line feed.
    const QByteArray files = "file:///tmp/a.txt\r\nfile:///tmp/b%20c.png\r\n";
    struct Case
    {
        const char *name;
        Contents contents;
        QString expected;
    };
    // When a picture comes with text, the picture wins only if the text is blank or nothing but a
    // link. A space inside the link, words before it or a capitalised scheme turn it into text
    // that is kept. In the case with two picture types, the PNG type holds TIFF bytes and is
    // passed over for the TIFF type behind it.
    const Case cases[] = {
        {"files win over their icon and name",
            {{PasteboardType::fileURL, files}, {PasteboardType::tiff, png},
                {PasteboardType::string, "a.txt"}},
            QStringLiteral("file:/tmp/a.txt\n/tmp/b c.png")},
        {"picture with its bare link",
            {{PasteboardType::png, png}, {PasteboardType::string, "https://x.org/p.png"}},
            QStringLiteral("image:")},
        {"picture with blank text", {{PasteboardType::png, png}, {PasteboardType::string, "   "}}, "image:"},
        {"picture with a link holding a space",
            {{PasteboardType::png, png}, {PasteboardType::string, "https://x.org/a b"}},
            QStringLiteral("text:https://x.org/a b")},
        {"picture with prose", {{PasteboardType::jpeg, png}, {PasteboardType::string, "see https://x.org"}},
            QStringLiteral("text:see https://x.org")},
        {"picture with a capitalised scheme",
            {{PasteboardType::png, png}, {PasteboardType::string, "HTTPS://X.ORG"}},
            QStringLiteral("text:HTTPS://X.ORG")},
        {"text kept untrimmed", {{PasteboardType::string, "  word  "}}, QStringLiteral("text:  word  ")},
        {"only a picture", {{PasteboardType::tiff, tiff}}, QStringLiteral("image:")},
        {"the first type whose bytes are its own",
            {{PasteboardType::png, tiff}, {PasteboardType::tiff, tiff}}, QStringLiteral("image:")},
        {"remote addresses are no files",
            {{PasteboardType::fileURL, "https://x.org/f"}, {PasteboardType::string, "t"}},
            QStringLiteral("text:t")},
    };
    for (const Case &c : cases) {
        // One monitor serves all the cases, so the store is emptied to let the count of one below
        // speak for this copy alone.
        store->eraseAll();
        copy(c.contents);
        EXPECT_EQ(recorded(), c.expected) << c.name;
        EXPECT_EQ(store->items().size(), 1) << c.name;
        // The checks above do not stop the test, and first() on an empty list would be invalid.
        if (!store->items().isEmpty()) {
            EXPECT_EQ(store->items().first().sourceApp, QStringLiteral("Editor")) << c.name;
        }
    }
    // Blank text without a picture, or a picture nobody can decode, records nothing.
    store->eraseAll();
    copy({{PasteboardType::string, " \n "}});
    copy({{PasteboardType::pdf, "%PDF-1.4"}});
    // Bytes under a picture type that are not of that type: a drawing offered as PNG would
    // be rendered at thousands of pixels on the conversion queue.
    copy({{PasteboardType::png,
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="4000" height="4000"><rect width="9" height="9"/></svg>)"}});
    // A real picture, yet refused because it is PNG under the JPEG type and no other type is
    // offered.
    copy({{PasteboardType::jpeg, png}});
    // The store was emptied before these four copies, so one check covers them all.
    EXPECT_EQ(recorded(), QStringLiteral("nothing"));
}

TEST_F(ClipboardMonitorTest, SkipRules)
{
    struct Case
    {
        const char *name;
        Contents contents;
        // Runs after the monitor has started and before the copy is made. May be left empty.
        std::function<void(ClipboardMonitorTest &)> before;
        bool recorded;
    };
    const auto text = [](const char *value) { return Contents {{PasteboardType::string, value}}; };
    const auto ignore = [](QStringList names) {
        return [names](ClipboardMonitorTest &) { ClipboardMonitor::setIgnoredApps(names); };
    };
    // Vault is in front for five seconds, then Editor for the given time, and only then is the
    // copy made. The ticks that pass meanwhile find no change. An excluded application still
    // counts for a short while after it is left, because a copy is noticed later than it is made.
    const auto switchAway = [](double secondsBeforePoll) {
        return [secondsBeforePoll](ClipboardMonitorTest &t) {
            ClipboardMonitor::setIgnoredApps({QStringLiteral("Vault")});
            t.fake.fakeWorkspace.activateApplication(application(QStringLiteral("Vault")));
            t.fake.advance(5);
            t.fake.fakeWorkspace.activateApplication(application(QStringLiteral("Editor")));
            t.fake.advance(secondsBeforePoll);
        };
    };
    // The two Vault cases mark the edge of that period: at 1.4 seconds the copy is still skipped,
    // at exactly 1.5 it is recorded.
    const Case cases[] = {
        {"plain copy", text("a"), {}, true},
        {"paused", text("b"), [](ClipboardMonitorTest &) { ClipboardMonitor::setPaused(true); }, false},
        {"concealed", {{PasteboardType::string, "c"}, {PasteboardType::concealed, ""}}, {}, false},
        {"transient", {{PasteboardType::string, "d"}, {PasteboardType::transient, ""}}, {}, false},
        {"auto-generated", {{PasteboardType::string, "e"}, {PasteboardType::autoGenerated, ""}}, {}, false},
        {"password manager", {{PasteboardType::string, "f"}, {PasteboardType::passwordManager, ""}}, {},
            false},
        {"desktop password hint",
            {{PasteboardType::string, "g"}, {PasteboardType::kdePasswordManagerHint, "secret"}}, {}, false},
        {"excluded frontmost", text("h"), ignore({QStringLiteral("Editor")}), false},
        {"exclusion is case-sensitive", text("i"), ignore({QStringLiteral("editor")}), true},
        // Exactly 1.5 s first, while the virtual clock still sums exactly.
        {"excluded application left 1.5 s ago", text("k"), switchAway(1.5), true},
        {"excluded application left 1.4 s ago", text("j"), switchAway(1.4), false},
        {"no frontmost application", text("l"),
            [](ClipboardMonitorTest &t) { t.fake.fakeWorkspace.frontmost.reset(); }, true},
    };
    for (const Case &c : cases) {
        store->eraseAll();
        // Some cases change or clear the frontmost application, so it is put back each time.
        fake.fakeWorkspace.frontmost = application(QStringLiteral("Editor"));
        // A new monitor per case, so that the application left in one case is not the previous one
        // in the next.
        startMonitor();
        if (c.before)
            c.before(*this);
        fake.fakePasteboard.copyFromOtherApplication(c.contents);
        // Polled by hand because waiting for a tick would move the clock. Up to 0.4 seconds more
        // would turn 1.4 into 1.8 and take that case past the limit.
        monitor->poll();
        fake.settle();
        EXPECT_EQ(store->items().size(), c.recorded ? 1 : 0) << c.name;
        // A skipped copy is never looked at again, even once the rule no longer holds.
        ClipboardMonitor::setPaused(false);
        ClipboardMonitor::setIgnoredApps({});
        // Several ticks with every rule lifted, and longer than the 1.5 seconds an excluded
        // application lingers. A copy that was merely postponed would turn up here.
        fake.advance(3);
        fake.settle();
        EXPECT_EQ(store->items().size(), c.recorded ? 1 : 0) << c.name;
    }
}

TEST_F(ClipboardMonitorTest, OnlyNewChangesAreRead)
{
    // Copied before the monitor exists, so starting must take it as already seen.
    fake.fakePasteboard.copyFromOtherApplication({{PasteboardType::string, "there at launch"}});
    startMonitor();
    fake.advance(1);
    EXPECT_EQ(recorded(), QStringLiteral("nothing"));

    // An unchanged pasteboard costs a counter check and no read of its contents.
    const int reads = fake.fakePasteboard.contentReads;
    // Ten seconds are about 25 ticks, none of which may read the contents.
    fake.advance(10);
    EXPECT_EQ(fake.fakePasteboard.contentReads, reads);

    // Two copies within one tick: only the later one is seen.
    fake.fakePasteboard.copyFromOtherApplication({{PasteboardType::string, "first"}});
    fake.fakePasteboard.copyFromOtherApplication({{PasteboardType::string, "second"}});
    fake.advance(ClipboardMonitor::pollInterval);
    EXPECT_EQ(recorded(), QStringLiteral("text:second"));
    EXPECT_EQ(store->items().size(), 1);

    // Our own write, noted in lastChange, is not a copy.
    fake.fakePasteboard.clearContents();
    fake.fakePasteboard.setString(QStringLiteral("ours"));
    // Taken after both calls above, so that whatever either of them adds to the counter is
    // covered.
    monitor->lastChange = fake.fakePasteboard.changeCount();
    fake.advance(1);
    EXPECT_EQ(store->items().size(), 1);
}

TEST_F(ClipboardMonitorTest, AnnouncedChangesAreLookedAtAtOnceAndNothingIsPolled)
{
    // Has to be set before the start, where the monitor settles on watching or polling.
    fake.fakePasteboard.setAnnouncesChanges(true);
    startMonitor();
    EXPECT_TRUE(monitor->isWatching());
    EXPECT_TRUE(fake.fakeMainQueue.repeatingIntervals().empty());
    fake.fakePasteboard.copyFromOtherApplication({{PasteboardType::string, "announced"}});
    // Checked without moving the clock or settling, which is what shows that the copy was handled
    // at once.
    EXPECT_EQ(recorded(), QStringLiteral("text:announced"));
    // The rules per change stay: a marked copy is left out.
    fake.fakePasteboard.copyFromOtherApplication(
        {{PasteboardType::string, "secret"}, {PasteboardType::concealed, ""}});
    EXPECT_EQ(store->items().size(), 1);
    // Stopped (erasing everything), announcements are not looked at; started again, the last
    // change is, as the first poll would.
    monitor->stop();
    fake.fakePasteboard.copyFromOtherApplication({{PasteboardType::string, "while stopped"}});
    EXPECT_EQ(store->items().size(), 1);
    // Starting the same monitor again does not mark the current contents as seen, unlike contents
    // already there before its first start.
    monitor->start();
    EXPECT_EQ(recorded(), QStringLiteral("text:while stopped"));
}

// The copying program answers late: what happened meanwhile decides what is recorded.
TEST_F(ClipboardMonitorTest, WhatHappensWhileAnOwnerIsReadDecidesTheRecord)
{
    struct Case
    {
        const char *name;
        // Runs while the read of "first" is still held open.
        std::function<void(ClipboardMonitorTest &)> meanwhile;
        QString recorded;
        int items;
    };
    const Case cases[] = {
        {"nothing", [](ClipboardMonitorTest &) {}, QStringLiteral("text:first"), 1},
        {"another copy: read once the first read ends, the newer contents only",
            [](ClipboardMonitorTest &t) {
                t.fake.fakePasteboard.copyFromOtherApplication({{PasteboardType::string, "second"}});
            },
            QStringLiteral("text:second"), 1},
        {"our own write",
            [](ClipboardMonitorTest &t) {
                t.fake.fakePasteboard.clearContents();
                t.fake.fakePasteboard.setString(QStringLiteral("ours"));
                // Comes after the write, as the mark has to cover the change that the write made.
                // The held read of "first" must then come to nothing as well.
                t.monitor->markOwnWrite();
            },
            QStringLiteral("nothing"), 0},
        {"a pause", [](ClipboardMonitorTest &) { ClipboardMonitor::setPaused(true); },
            QStringLiteral("nothing"), 0},
        {"a stop", [](ClipboardMonitorTest &t) { t.monitor->stop(); }, QStringLiteral("nothing"), 0},
    };
    fake.fakePasteboard.setAnnouncesChanges(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store->eraseAll();
        // The pause case leaves this setting on, and a new monitor would not clear it.
        ClipboardMonitor::setPaused(false);
        startMonitor();
        // Held before the copy, because an announced copy is read straight away.
        fake.fakePasteboard.holdReads(true);
        fake.fakePasteboard.copyFromOtherApplication({{PasteboardType::string, "first"}});
        c.meanwhile(*this);
        // Nothing may be stored before the owner has answered, whichever case is running.
        EXPECT_EQ(store->items().size(), 0);
        fake.fakePasteboard.releaseReads();
        fake.settle();
        EXPECT_EQ(recorded(), c.recorded);
        EXPECT_EQ(store->items().size(), c.items);
    }
}

// A password manager copies while the copy before is being looked at: whatever is recorded
// was judged by its own markers.
TEST_F(ClipboardMonitorTest, TheMarkersAndTheEntryComeFromOneLookAtTheCopy)
{
    fake.fakePasteboard.setAnnouncesChanges(true);
    startMonitor();
    fake.fakePasteboard.holdReads(true);
    fake.fakePasteboard.copyFromOtherApplication({{PasteboardType::string, "plain"}});
    // Lets just one read of the plain copy finish, so the next copy arrives in the middle of the
    // look. Were markers and text fetched separately, "secret" could be stored on the strength of
    // the plain copy's markers.
    ASSERT_TRUE(fake.fakePasteboard.releaseOneRead());
    fake.fakePasteboard.copyFromOtherApplication(
        {{PasteboardType::string, "secret"}, {PasteboardType::concealed, ""}});
    // Finishing one read may lead to another, so this goes on until none is waiting.
    while (fake.fakePasteboard.releaseOneRead()) { }
    fake.settle();
    // Gathers all the entries, so a leaked "secret" shows wherever it stands in the list.
    QStringList texts;
    for (const ClipItem &item : store->items())
        texts.append(item.text.value_or(QString()));
    EXPECT_EQ(texts, QStringList {QStringLiteral("plain")});
}

TEST_F(ClipboardMonitorTest, PollIntervalFollowsPowerSavingAtStart)
{
    startMonitor();
    EXPECT_EQ(fake.fakeMainQueue.repeatingIntervals(), std::vector<double> {0.4});
    monitor.reset();
    // Set before the start, which is when the interval is chosen: 0.4 seconds normally, twice that
    // to save power.
    fake.fakePower.lowPower = true;
    startMonitor();
    EXPECT_EQ(fake.fakeMainQueue.repeatingIntervals(), std::vector<double> {0.8});
    // A later change keeps the interval.
    fake.fakePower.lowPower = false;
    // Five ticks at 0.8 seconds, time enough for the monitor to change its interval if it were
    // going to.
    fake.advance(2);
    EXPECT_EQ(fake.fakeMainQueue.repeatingIntervals(), std::vector<double> {0.8});
}

TEST_F(ClipboardMonitorTest, PictureStillConvertingWhenRecordingPausesIsDropped)
{
    startMonitor();
    // Does not use copy(), which settles and would finish the conversion before the pause.
    fake.fakePasteboard.copyFromOtherApplication({{PasteboardType::png, png}});
    // The tick takes the picture in, and its conversion is left waiting on the queue.
    fake.advance(ClipboardMonitor::pollInterval);
    ClipboardMonitor::setPaused(true);
    fake.settle();
    EXPECT_EQ(recorded(), QStringLiteral("nothing"));
}

TEST_F(ClipboardMonitorTest, SettingsAreStoredAndAnnounced)
{
    int announced = 0;
    fake.notificationCenter.addObserver(Notifications::monitorSettingsChanged, [&announced] { ++announced; });
    ClipboardMonitor::setIgnoredApps(
        {QStringLiteral("Zed"), QStringLiteral("alpha"), QStringLiteral("Beta")});
    // Stored sorted by character code, so capitals come before small letters: Beta, Zed, alpha.
    EXPECT_EQ(fake.memoryDefaults.stringListValue(MonitorKeys::ignoredApps),
        QStringList({QStringLiteral("Beta"), QStringLiteral("Zed"), QStringLiteral("alpha")}));
    ClipboardMonitor::setPaused(true);
    EXPECT_TRUE(ClipboardMonitor::isPaused());
    // One announcement for each of the two setters.
    EXPECT_EQ(announced, 2);
}

TEST_F(ClipboardMonitorTest, ActivationsTrackThePreviousApplication)
{
    startMonitor();
    EXPECT_EQ(monitor->currentApp(), QStringLiteral("Editor"));
    fake.fakeWorkspace.activateApplication(application(QStringLiteral("Browser")));
    // An application without a name counts as no current application, yet its activation still
    // moves Browser to the previous place.
    RunningApplication unnamed = application(QString());
    fake.fakeWorkspace.activateApplication(unnamed);
    EXPECT_EQ(monitor->previousApp(), QStringLiteral("Browser"));
    EXPECT_EQ(monitor->currentApp(), std::nullopt);
}

// An owner that stops handing a picture over leaves nothing in the history, and the user is
// told as for a picture that was refused; one that stops on its text is simply not recorded.
TEST_F(ClipboardMonitorTest, APictureTheOwnerStopsHandingOverGetsTheHeadsUp)
{
    struct Case
    {
        const char *name;
        Contents contents;
        // The type at which the owner falls silent. The last case names one that its copy does not
        // offer, so the picture is handed over in full.
        QString stopsAt;
        std::vector<PictureRefusal> told;
    };
    const Case cases[] = {
        {"picture", {{PasteboardType::png, png}}, PasteboardType::png, {PictureRefusal::NotHandedOver}},
        {"second picture type", {{PasteboardType::tiff, tiff}}, PasteboardType::tiff,
            {PictureRefusal::NotHandedOver}},
        {"text", {{PasteboardType::string, "words"}}, PasteboardType::string, {}},
        {"picture handed over", {{PasteboardType::png, png}}, PasteboardType::pdf, {}},
    };
    startMonitor();
    std::vector<PictureRefusal> told;
    // Connected once for all the cases, which is why the list is cleared at the start of each.
    QObject::connect(
        store.get(), &HistoryStore::pictureRefused, [&told](PictureRefusal why) { told.push_back(why); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store->eraseAll();
        told.clear();
        fake.fakePasteboard.copyFromOtherApplication(c.contents);
        fake.fakePasteboard.stopAnsweringAt(c.stopsAt);
        fake.advance(ClipboardMonitor::pollInterval);
        fake.settle();
        // Compares the whole list, so a second notice for the same picture would fail too.
        EXPECT_EQ(told, c.told);
        // Only the case stopping at PDF records its picture. The text case also expects no notice
        // but stores nothing, so an empty list alone does not decide it.
        EXPECT_EQ(recorded(), c.told.empty() && c.stopsAt == PasteboardType::pdf ? "image:" : "nothing");
    }
}
