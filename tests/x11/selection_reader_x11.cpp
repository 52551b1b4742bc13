#include "history/clipboard_monitor.h"
#include "platform/linux/qt_pasteboard.h"
#include "platform/linux/thread_dispatcher.h"
#include "platform/linux/x11_selection_reader.h"
#include "platform/linux/x11_support.h"
#include "proc_value.h"
#include "x11/x11_fixture.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryFile>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

// Another program owning the clipboard: xclip with one target, or our own clipboard_offer.
class Owner
{
public:
    Owner(const QString &target, const QByteArray &bytes)
    {
        m_file.open();
        m_file.write(bytes);
        m_file.flush();
        // -quiet keeps it in the foreground, so it can be ended.
        m_process.start(QStringLiteral("xclip"),
            {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                QStringLiteral("-t"), target, QStringLiteral("-i"), m_file.fileName()});
        waitForTarget(target);
    }
    // Lists the formats but never hands any over.
    explicit Owner(const QString &format)
    {
        m_process.start(QStringLiteral(CLIPBOARD_OFFER),
            {QStringLiteral("--hang"), format + QStringLiteral("=never handed over")});
        waitForTarget(format);
    }
    ~Owner()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }

private:
    void waitForTarget(const QString &target)
    {
        const bool owns = QTest::qWaitFor(
            [&] {
                QProcess targets;
                targets.start(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
                        QStringLiteral("-t"), QStringLiteral("TARGETS")});
                targets.waitForFinished(3000);
                return targets.readAllStandardOutput().split('\n').contains(target.toUtf8());
            },
            10000);
        if (!owns)
            ADD_FAILURE() << "the owner did not take the clipboard";
    }

    QTemporaryFile m_file;
    QProcess m_process;
};

X11SelectionReader makeReader()
{
    return X11SelectionReader(displayName(x11Display()));
}

// An owner that answers as no well-behaved program does (unruly_owner.cpp).
class UnrulyOwner
{
public:
    explicit UnrulyOwner(const QStringList &arguments)
    {
        m_process.start(QStringLiteral(UNRULY_OWNER), arguments);
        if (!waitForLine("ready"))
            ADD_FAILURE() << "the owner did not take the clipboard";
    }
    ~UnrulyOwner()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    bool waitForLine(const QByteArray &line)
    {
        return QTest::qWaitFor(
            [&] {
                while (m_process.canReadLine()) {
                    if (m_process.readLine().trimmed() == line)
                        return true;
                }
                m_process.waitForReadyRead(50);
                return false;
            },
            10000);
    }

private:
    QProcess m_process;
};

// Text in parts of 4 KB, one every 1.5 s: 30 s for the whole of it.
const QStringList trickle {
    QStringLiteral("trickle"), QStringLiteral("4096"), QStringLiteral("1500"), QStringLiteral("20")};

} // namespace

TEST(X11SelectionReader, ReadsWhatOtherProgramsOffer)
{
    const QByteArray longText = QByteArray("a line of text that is copied many times\n").repeated(40000);
    const QByteArray png = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nG"
                                                  "P8z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==");
    struct Case
    {
        const char *what;
        QString target;
        QByteArray bytes;
        QString type;
    };
    // xclip offers text as UTF8_STRING; an answer over its chunk size comes in parts (INCR).
    const Case cases[] = {
        {"text", QStringLiteral("UTF8_STRING"), "copied text", PasteboardType::string},
        {"long text in parts", QStringLiteral("UTF8_STRING"), longText, PasteboardType::string},
        {"picture", PasteboardType::png, png, PasteboardType::png},
        {"files", PasteboardType::fileURL, "file:///tmp/a.txt\r\nfile:///tmp/b.txt\r\n",
            PasteboardType::fileURL},
    };
    X11SelectionReader reader = makeReader();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Owner owner(c.target, c.bytes);
        const PasteboardContents &contents = reader.contents();
        EXPECT_TRUE(contents.types().contains(c.type))
            << contents.types().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(contents.data(c.type), std::optional(c.bytes));
        if (c.type == PasteboardType::string) {
            EXPECT_EQ(contents.string(), std::optional(QString::fromUtf8(c.bytes)));
        }
        if (c.type == PasteboardType::fileURL) {
            EXPECT_EQ(contents.fileURLs(),
                QList<QUrl>(
                    {QUrl(QStringLiteral("file:///tmp/a.txt")), QUrl(QStringLiteral("file:///tmp/b.txt"))}));
        }
    }
}

TEST(X11SelectionReader, AnOwnerThatNeverAnswersIsAskedOnceAndTheNextIsReadAgain)
{
    X11SelectionReader reader = makeReader();
    {
        const Owner hung(QStringLiteral("text/plain"));
        const PasteboardContents &contents = reader.contents();
        EXPECT_TRUE(contents.types().contains(PasteboardType::string));
        EXPECT_EQ(contents.string(), std::nullopt);
        // Once silent, it is not waited for again in the same read.
        QElapsedTimer again;
        again.start();
        EXPECT_EQ(contents.data(QStringLiteral("text/plain")), std::nullopt);
        EXPECT_LT(again.elapsed(), X11SelectionReader::answerDeadline.count());
    }
    const Owner next(QStringLiteral("UTF8_STRING"), "the next copy");
    EXPECT_EQ(reader.contents().string(), std::optional(QStringLiteral("the next copy")));
}

TEST(X11SelectionReader, ThePasteboardReadsAnotherOwnerOffTheMainThread)
{
    ThreadDispatcher dispatcher;
    QtMainQueue mainQueue;
    QtPasteboard pasteboard(&dispatcher, &mainQueue);
    const Owner hung(QStringLiteral("text/plain"));
    ASSERT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
    std::optional<std::optional<QString>> read;
    pasteboard.readContents([&read](const PasteboardContents &contents) {
        return std::function<void()>([&read, text = contents.string()] { read = text; });
    });
    // The call came back while the owner still keeps its data; the answer follows on this thread.
    EXPECT_FALSE(read.has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.has_value(); }, 20000));
    EXPECT_EQ(*read, std::nullopt);
    dispatcher.serialQueue(QStringLiteral("tavelko.clipboard.read")).drain();
}

TEST(X11SelectionReader, AnOwnerThatTricklesKeepsTheReaderNoLongerThanAReadMayTake)
{
    const std::chrono::milliseconds readDeadline {3000};
    X11SelectionReader reader(displayName(x11Display()), readDeadline);
    UnrulyOwner owner(trickle);
    QElapsedTimer read;
    read.start();
    const PasteboardContents &contents = reader.contents();
    EXPECT_TRUE(contents.types().contains(PasteboardType::string));
    EXPECT_EQ(contents.string(), std::nullopt);
    EXPECT_TRUE(contents.isCutShort());
    EXPECT_LT(read.elapsed(), readDeadline.count() + 1000);
}

TEST(X11SelectionReader, ThousandsOfMadeUpFormatsAreNotAllLookedUp)
{
    X11SelectionReader reader = makeReader();
    UnrulyOwner owner({QStringLiteral("targets"), QStringLiteral("1000000")});
    for (int copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE(copy);
        QElapsedTimer read;
        read.start();
        const PasteboardContents &contents = reader.contents();
        EXPECT_EQ(contents.types(), QStringList {PasteboardType::string});
        EXPECT_EQ(contents.string(), std::optional(QStringLiteral("listed")));
        // Looked up one by one, a million names took more than half a minute.
        EXPECT_LT(read.elapsed(), 5000);
    }
}

TEST(X11SelectionReader, AnAnswerIsReadNoFurtherThanItsCallerCanUse)
{
    const QByteArray oneProperty = QByteArray("0123456789abcdef").repeated(6400);
    const QByteArray inParts = QByteArray(4096, 'x').repeated(400);
    enum class Sent { OneProperty, PartsAnnouncingNoSize, PartsAnnouncingTheirSize };
    X11SelectionReader reader = makeReader();
    for (const Sent sent : {Sent::OneProperty, Sent::PartsAnnouncingNoSize, Sent::PartsAnnouncingTheirSize}) {
        SCOPED_TRACE(int(sent));
        const QByteArray &text = sent == Sent::OneProperty ? oneProperty : inParts;
        std::optional<Owner> xclip;
        std::optional<UnrulyOwner> unruly;
        if (sent == Sent::OneProperty) {
            xclip.emplace(QStringLiteral("UTF8_STRING"), text);
        } else {
            const QString announced
                = sent == Sent::PartsAnnouncingNoSize ? QStringLiteral("0") : QString::number(text.size());
            unruly.emplace(QStringList {QStringLiteral("trickle"), QStringLiteral("4096"),
                QStringLiteral("0"), QStringLiteral("400"), announced});
        }
        const PasteboardContents &contents = reader.contents();
        // Announced past the bound, parts are refused before any is taken.
        const std::optional<QByteArray> cut
            = sent == Sent::PartsAnnouncingTheirSize ? std::nullopt : std::optional(text.first(1001));
        EXPECT_EQ(contents.data(PasteboardType::string, 1000), cut);
        // A caller that can use more asks again.
        EXPECT_EQ(contents.data(PasteboardType::string), std::optional(text));
        EXPECT_FALSE(contents.isCutShort());
    }
}

namespace {

// The most this process has held resident since the count was last reset.
qint64 peakResidentBytes()
{
    const qint64 kibibytes = TestSupport::procValue(QStringLiteral("/proc/self/status"), "VmHWM:");
    return kibibytes < 0 ? -1 : kibibytes * 1024;
}

bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

// A picture answer in parts announcing 1 GiB, past what any picture kept may take: refused
// at once, before a part is taken, so the read holds nothing of it.
TEST(X11SelectionReader, AnAnswerAnnouncedPastItsBoundIsRefusedUnread)
{
    constexpr qint64 gibibyte = qint64(1) << 30;
    constexpr int partBytes = 256 * 1024;
    UnrulyOwner owner({QStringLiteral("trickle"), QString::number(partBytes), QStringLiteral("0"),
        QString::number(gibibyte / partBytes), QString::number(gibibyte), PasteboardType::png});
    X11SelectionReader reader = makeReader();
    ASSERT_TRUE(resetPeakResident());
    const qint64 before = peakResidentBytes();
    const PasteboardContents &contents = reader.contents();
    ASSERT_TRUE(contents.types().contains(PasteboardType::png));
    EXPECT_EQ(contents.data(PasteboardType::png, ClipboardMonitor::maxPictureBytes), std::nullopt);
    EXPECT_FALSE(contents.isCutShort());
    const qint64 grown = peakResidentBytes() - before;
    EXPECT_LT(grown, 32 * 1024 * 1024) << grown;
    std::printf("reading a 1 GiB picture answer: process peak %.1f MB, grown by %.1f MB\n",
        double(peakResidentBytes()) / 1e6, double(grown) / 1e6);
}

// An answer in parts whose announced size is no guide: the buffer is reserved for what is
// announced and grown at most once, to the bound; once the caller is done, nothing is held.
TEST(X11SelectionReader, AnAnswerInPartsGrowsOnceAndGoesWhenTheReadEnds)
{
    constexpr int partBytes = 64 * 1024;
    constexpr int parts = 64;
    constexpr qint64 bound = 3 * 1024 * 1024;
    X11SelectionReader reader = makeReader();
    for (const char *announced : {"0", "65536"}) {
        SCOPED_TRACE(announced);
        UnrulyOwner owner({QStringLiteral("trickle"), QString::number(partBytes), QStringLiteral("0"),
            QString::number(parts), QString::fromLatin1(announced)});
        const PasteboardContents &contents = reader.contents();
        const std::optional<QByteArray> cut = contents.data(PasteboardType::string, bound);
        ASSERT_TRUE(cut.has_value());
        EXPECT_EQ(cut->size(), bound + 1);
        EXPECT_LE(cut->capacity(), bound + 64);
        EXPECT_GE(reader.heldBytes(), bound);
        reader.endRead();
        EXPECT_EQ(reader.heldBytes(), 0);
    }
}

// Past the read's deadline, an owner that keeps sending at more than the least rate is read to
// its end; one that trickles below it is still cut short at the deadline.
TEST(X11SelectionReader, AnOwnerThatKeepsSendingIsReadToTheEnd)
{
    const std::chrono::milliseconds readDeadline {400};
    X11SelectionReader reader(displayName(x11Display()), readDeadline);
    constexpr int partBytes = 256 * 1024;
    constexpr int parts = 24;
    // A part each 30 ms: about eight times the least rate, for more than twice the deadline.
    UnrulyOwner owner({QStringLiteral("trickle"), QString::number(partBytes), QStringLiteral("30"),
        QString::number(parts)});
    QElapsedTimer read;
    read.start();
    const PasteboardContents &contents = reader.contents();
    const std::optional<QByteArray> text = contents.data(PasteboardType::string);
    EXPECT_GT(read.elapsed(), readDeadline.count());
    EXPECT_FALSE(contents.isCutShort());
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->size(), qint64(partBytes) * parts);
}

// Another program takes the clipboard while a read runs on a thread of its own, with nobody to
// tell the reader: it sees the new owner and ends at once.
TEST(X11SelectionReader, ANewOwnerEndsTheReadAtOnce)
{
    X11SelectionReader reader = makeReader();
    UnrulyOwner trickling(trickle);
    std::atomic<bool> cutShort = false;
    std::atomic<bool> done = false;
    std::thread reading([&] {
        const PasteboardContents &contents = reader.contents();
        contents.string();
        cutShort = contents.isCutShort();
        done = true;
    });
    ASSERT_TRUE(trickling.waitForLine("part"));
    const Owner newer(QStringLiteral("UTF8_STRING"), "the newer copy");
    QElapsedTimer sinceCopy;
    sinceCopy.start();
    const bool ended = QTest::qWaitFor([&] { return done.load(); }, 20000);
    reading.join();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(cutShort);
    // The owner sends a part each 1.5 s: the read ended before it could send the next.
    EXPECT_LT(sinceCopy.elapsed(), 1500);
}

TEST(X11SelectionReader, ANewCopyEndsAReadUnderWayOffTheMainThread)
{
    ThreadDispatcher dispatcher;
    QtMainQueue mainQueue;
    QtPasteboard pasteboard(&dispatcher, &mainQueue);
    UnrulyOwner trickling(trickle);
    ASSERT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
    std::optional<std::optional<QString>> first;
    pasteboard.readContents([&first](const PasteboardContents &contents) {
        return std::function<void()>([&first, text = contents.string()] { first = text; });
    });
    ASSERT_TRUE(trickling.waitForLine("part"));
    QElapsedTimer sinceCopy;
    sinceCopy.start();
    const Owner newer(QStringLiteral("UTF8_STRING"), "the newer copy");
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value(); }, 20000));
    EXPECT_EQ(*first, std::nullopt);
    // Not the read's own deadline: the copy ended it.
    EXPECT_LT(sinceCopy.elapsed(), X11SelectionReader::defaultReadDeadline.count() / 2);
    std::optional<std::optional<QString>> second;
    pasteboard.readContents([&second](const PasteboardContents &contents) {
        return std::function<void()>([&second, text = contents.string()] { second = text; });
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.has_value(); }, 20000));
    EXPECT_EQ(*second, std::optional(QStringLiteral("the newer copy")));
    dispatcher.serialQueue(QStringLiteral("tavelko.clipboard.read")).drain();
}

TEST(QtPasteboardX11, OwnWritesAreAnnouncedOnlyToThoseThatAskForEveryChange)
{
    QtPasteboard pasteboard;
    QObject context;
    int every = 0;
    int others = 0;
    ASSERT_TRUE(pasteboard.observeChanges(
        &context, [&every] { ++every; }, Pasteboard::Changes::All));
    ASSERT_TRUE(pasteboard.observeChanges(&context, [&others] { ++others; }));
    pasteboard.clearContents();
    pasteboard.setString(QStringLiteral("ours"));
    EXPECT_EQ(every, 2);
    EXPECT_EQ(others, 0);
    const Owner another(QStringLiteral("UTF8_STRING"), "theirs");
    // Qt may tell of one new owner more than once: each time is a change for both.
    EXPECT_TRUE(QTest::qWaitFor([&] { return others > 0; }, 5000));
    EXPECT_EQ(every, 2 + others);
}
