// Opens, closes, searches and scrolls the real history panel offscreen, the way a user does
// with Alt+V, Escape and the search field, and prints what each costs beside the same figures
// for an empty history. Pictures are decoded on the real worker threads.
#include "bench_support.h"
#include "history-panel/history_list.h"
#include "history-panel/history_panel_controller.h"
#include "history-panel/history_view.h"
#include "history-panel/visible_list.h"
#include "history/history_store.h"
#include "platform/fake/fake_platform.h"
#include "platform/linux/qt_main_queue.h"
#include "platform/linux/system_clock.h"
#include "platform/linux/thread_dispatcher.h"
#include "ui/floating_panel.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Republishes setItems so that measure can put a whole prepared list in place at once, instead of
// recording entries one by one.
class BenchStore : public HistoryStore
{
public:
    using HistoryStore::setItems;
};

// Resident memory of this process, taken from the kernel's status text, which gives it in kB:
// "VmRSS: 51200 kB" is cut after the colon, trimmed and split to 51200, then divided to 50 MB. The
// result is 0 when the file can't be opened or has no such line.
double rssMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Files under /proc report a size of 0, so the text is read in one go rather than in a loop
    // that trusts the size.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

// Takes the generator by reference, so each call continues the sequence and entries differ from
// one another while the whole history stays repeatable.
QString words(QRandomGenerator &random, int count)
{
    static const char *syllables[]
        = {"ka", "lo", "mi", "re", "tu", "sa", "ne", "vo", "pi", "da", "gor", "lin"};
    QStringList parts;
    for (int i = 0; i < count; ++i) {
        QString word;
        // bounded(3) gives 0 to 2, so a word has one to three syllables.
        for (int p = 1 + random.bounded(3); p > 0; --p)
            word += QLatin1String(syllables[random.bounded(int(std::size(syllables)))]);
        parts.append(word);
    }
    return parts.join(QLatin1Char(' '));
}

// `texts` text entries and `pictures` screenshots of 2560 x 1600 spread among them.
QList<ClipItem> makeHistory(const QString &imagesFolder, int texts, int pictures)
{
    QRandomGenerator random(7);
    QString picturePath;
    if (pictures > 0) {
        QDir().mkpath(imagesFolder);
        picturePath = imagesFolder + QStringLiteral("/shot.png");
        // The screenshot is encoded once here and then copied for each picture entry, which keeps
        // the setup short while every entry still has a file of its own to decode.
        Bench::screenshotImage().save(picturePath);
    }
    QList<ClipItem> items;
    const int total = texts + pictures;
    for (int i = 0; i < total; ++i) {
        ClipItem item;
        item.id = QUuid::createUuid();
        // Each entry is a minute older than the one before it, so the list is built newest first.
        item.date = Timestamp {8e8 - i * 60.0};
        item.sourceApp = QStringLiteral("Editor");
        // Pictures every few rows, so every screen of the list shows some.
        if (pictures > 0 && i % (total / pictures) == 0 && i / (total / pictures) < pictures) {
            // With 300 texts and 200 pictures the integer step is 500 / 200 = 2, so rows 0, 2, 4
            // up to 398 become pictures. The second bound stops at 200 of them, and rows 400 to
            // 499 are all text.
            item.kind = ClipKind::Image;
            item.imageName
                = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
            QFile::copy(picturePath, imagesFolder + QLatin1Char('/') + *item.imageName);
        } else {
            item.kind = ClipKind::Text;
            item.text = words(random, 3 + random.bounded(40));
        }
        // Derived from the id, not the content, so the copies of one screenshot still have
        // distinct fingerprints.
        item.fingerprint = item.id.toString();
        items.append(item);
    }
    return items;
}

// Runs the action, then handles the events it caused and paints the panel, as a frame does.
double frameMs(HistoryPanelController &controller, const std::function<void()> &action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    QApplication::processEvents();
    // repaint draws before it returns, so painting falls inside the measured time; update would
    // only queue it. After a close there is nothing to paint.
    if (controller.panel().isVisible())
        controller.panel().repaint();
    return timer.nsecsElapsed() / 1e6;
}

// Delivers the key straight to the field, whichever widget has focus, and returns once it is
// handled. Letters are inserted from the text, while Backspace works by its key code and passes an
// empty one.
void type(QWidget *field, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &release);
}

// Sorts its own copy. An even count gives the upper of the two middle values, index 10 of 20, and
// an empty list gives 0, as for keystrokes and scrolling on an empty history.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

struct Figures
{
    double firstOpen = 0;
    double laterOpen = 0;
    double close = 0;
    double keystroke = 0;
    double scrollPage = 0;
    // Counted from the end of the first opening's frame, so the time in firstOpen is not part of
    // it.
    double picturesShown = 0;
    double idleMB = 0;
    double after20MB = 0;
};

// Runs one scenario with a controller of its own, so the first opening is a first one for that
// panel. The order matters: idle memory is read before the panel is shown, the first opening is
// timed before the repeated ones, and the last memory reading follows them all.
Figures measure(BenchStore &store, const QList<ClipItem> &items)
{
    store.setItems(items);
    resetVisibleListForTesting();
    Figures figures;
    HistoryPanelController controller(store, [](const ClipItem &) {});
    QApplication::processEvents();
    figures.idleMB = rssMB();
    auto *view = controller.panel().findChild<HistoryView *>();
    auto open = [&] {
        controller.show();
        QApplication::setActiveWindow(&controller.panel());
    };

    figures.firstOpen = frameMs(controller, open);
    // Until the pictures on screen are drawn, which happens off the main thread.
    QElapsedTimer pictures;
    pictures.start();
    // If some picture never arrives, waiting ends after ten seconds and the figure reads about
    // 10000 ms instead of the run hanging.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // Decoded pictures come back through the main loop, so events must be handled between
        // checks.
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        bool pending = false;
        for (int i = 0; i < view->rowCount(); ++i) {
            const QRect geometry = view->list()->rowGeometry(i);
            // Rows starting below the viewport end the scan; their pictures are not waited for.
            if (geometry.top() > view->list()->viewport()->height())
                break;
            const ClipItem item = visibleItems(store, QString()).at(i);
            // A null thumbnail at the list's own picture size counts as still being decoded.
            if (item.kind == ClipKind::Image && store.thumbnail(item, view->list()->pictureBox()).isNull())
                pending = true;
        }
        if (!pending)
            break;
    }
    figures.picturesShown = pictures.nsecsElapsed() / 1e6;
    figures.close = frameMs(controller, [&] { controller.close(); });

    QList<double> opens, closes, keys, scrolls;
    for (int i = 0; i < Bench::runs(20); ++i) {
        opens.append(frameMs(controller, open));
        if (!items.isEmpty()) {
            // The first letter of a query changes which rows are shown; deleting it restores them.
            keys.append(
                frameMs(controller, [&] { type(view->searchField(), Qt::Key_K, QStringLiteral("k")); }));
            // Left out of the figures, but it brings the full list back before the scroll is
            // timed.
            frameMs(controller, [&] { type(view->searchField(), Qt::Key_Backspace, QString()); });
            QScrollBar *bar = view->list()->verticalScrollBar();
            // The scroll bar clamps the value to its maximum, so a list shorter than a page moves
            // less or not at all.
            scrolls.append(frameMs(controller, [&] { bar->setValue(bar->value() + bar->pageStep()); }));
        }
        closes.append(frameMs(controller, [&] { controller.close(); }));
    }
    figures.laterOpen = median(opens);
    // Keeps the worse of the first close and the later median: 30 ms first and 12 ms later reports
    // 30.
    figures.close = std::max(figures.close, median(closes));
    figures.keystroke = median(keys);
    figures.scrollPage = median(scrolls);
    QApplication::processEvents();
    figures.after20MB = rssMB();
    return figures;
}

void print(const char *scenario, const Figures &f, const Figures &empty)
{
    std::printf("%s\n", scenario);
    const auto line = [](const char *what, double value, double baseline, const char *unit) {
        std::printf("  %-38s %9.2f %s   empty history %8.2f %s\n", what, value, unit, baseline, unit);
    };
    line("first opening", f.firstOpen, empty.firstOpen, "ms");
    line("later openings (median of 20)", f.laterOpen, empty.laterOpen, "ms");
    line("closing (median)", f.close, empty.close, "ms");
    line("keystroke changing the rows (median)", f.keystroke, empty.keystroke, "ms");
    line("scrolling one page (median)", f.scrollPage, empty.scrollPage, "ms");
    line("first opening until pictures on screen", f.picturesShown, empty.picturesShown, "ms");
    line("memory idle", f.idleMB, empty.idleMB, "MB");
    line("memory after 20 openings", f.after20MB, empty.after20MB, "MB");
    // Growth is taken against the same scenario's idle reading, not against the empty history.
    std::printf("  growth over idle: %.1f MB\n", f.after20MB - f.idleMB);
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform warns at every raise of the panel.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        // This handler replaces Qt's own output, so everything except that one warning has to be
        // passed on to stderr here.
        if (type != QtWarningMsg || !message.contains(QLatin1String("does not support raise")))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    // Declared first and therefore destroyed last, so the folder is removed only after the store
    // and the worker dispatcher are gone.
    QTemporaryDir scratch;
    Bench::useScratchFolders(scratch.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FakePlatform fake;
    // Real time and threads: pictures decode on worker threads and come back on the main loop.
    SystemClock clock;
    QtMainQueue mainQueue;
    ThreadDispatcher dispatcher;
    fake.clock = &clock;
    fake.mainQueue = &mainQueue;
    fake.dispatcher = &dispatcher;

    // Built after the clock, queue and dispatcher are in place, and destroyed before them.
    BenchStore store;
    // Resident memory belongs to the whole process, so the empty history goes first, before the
    // large ones can leave anything behind in its figures.
    const Figures empty = measure(store, {});
    const Figures texts = measure(store, makeHistory(store.imagesFolder(), Bench::sized(5000, 100), 0));
    print("5,000 text entries", texts, empty);
    const Figures pictures
        = measure(store, makeHistory(store.imagesFolder(), Bench::sized(300, 5), Bench::sized(200, 2)));
    print("500 entries, 200 of them 2560 x 1600 screenshots", pictures, empty);
    std::printf("goals: opening and closing within 50 ms, a keystroke under 16 ms, memory after 20 "
                "openings within 30 MB of idle\n");
    return 0;
}
