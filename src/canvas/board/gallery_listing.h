#pragma once

#include "platform/text_utils.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <optional>

// Whether a gallery query asks for search results: blank means spaces and tabs only (spaces of
// any width), so a line break still searches.
inline bool isTemplateSearch(const QString &query)
{
    return std::any_of(
        query.begin(), query.end(), [](QChar c) { return !TextUtils::isWhitespace(c.unicode()); });
}

// The templates the gallery lists: the search results, best first, while the query is not blank
// (the search gets the query as typed); otherwise the catalogue in its order, only the chosen
// section's templates when one is chosen.
template <typename Template, typename Search>
QList<Template> galleryListing(const QString &query, const std::optional<QString> &section,
    const QList<Template> &catalogue, Search search)
{
    if (isTemplateSearch(query))
        return search(query);
    if (!section)
        return catalogue;
    QList<Template> shown;
    std::copy_if(catalogue.begin(), catalogue.end(), std::back_inserter(shown),
        [&](const Template &t) { return t.category() == *section; });
    return shown;
}
