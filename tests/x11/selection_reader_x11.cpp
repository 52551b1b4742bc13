#include "platform/linux/qt_pasteboard.h"
#include "platform/linux/thread_dispatcher.h"
#include "platform/linux/x11_selection_reader.h"
#include "platform/linux/x11_support.h"
#include "x11/x11_fixture.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryFile>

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
