/*
 * Runs one input as a page through LinkPreview's title, meta and entity readers, looking for
 * crashes and for a title above 300 UTF-16 units.
 */
#include "canvas/model/link_preview.h"
#include "fuzz_support.h"

// A page a link preview reads: the first byte picks the charset the response named.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::start();
    // Needed before data[0] is read; a lone byte passes and gives an empty page.
    if (size == 0)
        return 0;
    static const std::optional<QString> encodings[] = {std::nullopt, QStringLiteral("utf-8"),
        QStringLiteral("iso-8859-1"), QStringLiteral("shift_jis"), QStringLiteral("utf-16")};
    // With five entries, a first byte of 7 picks index 2, iso-8859-1.
    const auto &encoding = encodings[data[0] % std::size(encodings)];
    const QString html = LinkPreview::parse(Fuzz::bytes(data + 1, size - 1), encoding);
    for (const char *property : {"og:title", "og:image", "twitter:image"}) {
        if (const auto content = LinkPreview::metaContent(html, QString::fromLatin1(property)))
            LinkPreview::decodeEntities(*content);
    }
    if (const auto title = LinkPreview::tagText(html, QStringLiteral("title")))
        Fuzz::check(title->size() <= 300);
    return 0;
}
