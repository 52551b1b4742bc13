// Reading a hostile page for a link preview: 400 KB of meta tags that almost name the wanted
// property, against one plain pass over the same text.
#include "bench_support.h"
#include "canvas/model/link_preview.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString page;
    while (page.size() < LinkPreview::pageLimit)
        page += QStringLiteral("<meta property=\"og:titl\" content=\"x\" <title ");
    qsizetype tags = 0;
    const double bare = Bench::medianMs(5, [&page, &tags] { tags = page.count(QLatin1Char('<')); });
    const double read = Bench::medianMs(5, [&page] {
        LinkPreview::metaContent(page, QStringLiteral("og:title"));
        LinkPreview::metaContent(page, QStringLiteral("og:image"));
        LinkPreview::tagText(page, QStringLiteral("title"));
    });
    std::printf("400 KB hostile page, %lld tags (median of 5); baseline = counting its '<' once\n", qint64(tags));
    Bench::report("title and picture of the page", read, bare);
    return 0;
}
