// Opens the text style bar's "More Fonts" five times, timing each from the call to its first
// paint, beside a bare QMenu that lists the same families in the interface's face. Goal: every
// opening within 100 ms, the first included.

#include "bench_support.h"
#include "canvas/board/text_style_bar.h"
#include "canvas/board/text_style_rules.h"
#include "canvas/model/canvas_store.h"

#include <QApplication>
#include <QMenu>
#include <cstdio>

namespace {

const int openings = Bench::runs(5);

// Milliseconds from the call to `menu`'s first paint, then closes it.
double opened(QMenu *menu, const QPoint &at)
{
    const double ms = Bench::timed([&] {
        menu->popup(at);
        menu->repaint();
        QCoreApplication::processEvents();
    });
    menu->hide();
    QCoreApplication::processEvents();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::BenchPlatform platform;

    CanvasStore store(platform.scratch() + QStringLiteral("/board"));
    CanvasItem box;
    box.id = QUuid::createUuid();
    box.fill = QStringLiteral("clear");
    box.text = QStringLiteral("Words");
    box.width = 300;
    box.height = 52;
    store.setItems({box});
    QWidget window;
    window.resize(900, 600);
    auto *bar = new TextStyleBar(box, &store, &window);
    window.show();
    QCoreApplication::processEvents();
    QMenu *more = bar->fontMenu()->actions().last()->menu();
    if (!more) {
        std::fprintf(stderr, "no More Fonts menu\n");
        return 1;
    }
    const QPoint at = window.mapToGlobal(QPoint(100, 40));
    std::vector<double> times;
    for (int i = 0; i < openings; ++i)
        times.push_back(opened(more, at));

    QMenu bare;
    for (const QString &family : TextStyleRules::installedFamilies())
        bare.addAction(family);
    std::vector<double> alone;
    for (int i = 0; i < openings; ++i)
        alone.push_back(opened(&bare, at));

    const double worst = *std::max_element(times.cbegin(), times.cend());
    std::printf("More Fonts (%d families), open to first paint, ms: first %.1f, worst %.1f\n",
        int(TextStyleRules::installedFamilies().size()), times.front(), worst);
    std::printf("bare QMenu of the names in the interface face: first %.1f, worst %.1f\n", alone.front(),
        *std::max_element(alone.cbegin(), alone.cend()));
    std::printf("ratio (worst) %.2fx\n", worst / *std::max_element(alone.cbegin(), alone.cend()));
    Bench::goal("every opening within 100 ms", worst <= 100);
    return 0;
}
