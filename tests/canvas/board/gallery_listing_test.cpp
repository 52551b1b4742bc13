#include "canvas/board/gallery_listing.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct Sample
{
    QString name;
    QString section;

    QString category() const { return section; }
    bool operator==(const Sample &) const = default;
};

const QList<Sample> catalogue {{"mood", "Design"}, {"plan", "Plan"}, {"sketch", "Design"}};

QStringList names(const QList<Sample> &samples)
{
    QStringList out;
    for (const Sample &s : samples)
        out.append(s.name);
    return out;
}

} // namespace

TEST(GalleryListing, BlankQueriesListTheCatalogueOthersTheSearchAsTyped)
{
    QString searched;
    const auto search = [&](const QString &query) {
        searched = query;
        // Sketch before mood, the reverse of the catalogue, so the order shows which source was
        // listed.
        return QList<Sample> {catalogue[2], catalogue[0]};
    };
    const std::optional<QString> design = QStringLiteral("Design");
    const struct
    {
        QString query;
        std::optional<QString> section;
        QStringList shown;
    } cases[] = {
        {"", std::nullopt, {"mood", "plan", "sketch"}},
        {"", design, {"mood", "sketch"}},
        {QStringLiteral(" \t\u00A0 "), std::nullopt, {"mood", "plan", "sketch"}},
        {" ske ", design, {"sketch", "mood"}},
        {"\n", std::nullopt, {"sketch", "mood"}},
    };
    for (const auto &c : cases) {
        searched.clear();
        EXPECT_EQ(names(galleryListing(c.query, c.section, catalogue, search)), c.shown)
            << c.query.toStdString();
        // Still empty if the search was not called, or the query with its spaces kept.
        EXPECT_EQ(searched, isTemplateSearch(c.query) ? c.query : QString());
    }
}
