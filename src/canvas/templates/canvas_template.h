#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <optional>

struct CanvasItem;

// One of the sixteen built-in boards a canvas can start from. Its raw value is its title.
class CanvasTemplate
{
public:
    // Declaration order is the order of allCases().
    enum Case {
        WebsiteMood,
        MoodBoard,
        FontPairings,
        SiteMap,
        Compare,
        Storyboard,
        ProjectBoard,
        Brainstorm,
        TeamRoles,
        SprintPlanning,
        SystemArchitecture,
        RequestFlow,
        ModelBrief,
        LightingStudy,
        Retrospective,
        UserJourney,
    };

    constexpr CanvasTemplate(Case value)
        : m_case(value)
    {
    }

    constexpr Case value() const { return m_case; }
    QString rawValue() const;
    // Exact, case-sensitive title match; anything else gives no template.
    static std::optional<CanvasTemplate> fromRawValue(const QString &title);
    static QList<CanvasTemplate> allCases();

    // Stable identifier, used for the names of cached preview files.
    QString caseName() const;
    QString tagline() const;
    QString symbol() const;
    QString category() const;
    // Place within the category, 1 first.
    int order() const;

    static QStringList categories();
    // The gallery order: categories in turn, each sorted by order number.
    static QList<CanvasTemplate> catalogue();

    // The sample board laid out around the anchor; every call makes new ids.
    QList<CanvasItem> items(QPointF anchor) const;
    // "5 dorels · 9 notes · …": how many items of each kind the board holds.
    QString contentSummary() const;

    // The search words: the title in lower case, then the template's own keywords.
    QStringList keywords() const;
    // The shared search's results for the query as typed, best first.
    static QList<CanvasTemplate> searchResults(const QString &query);
    static bool hasGoodMatch(const QString &query);

    friend constexpr bool operator==(CanvasTemplate a, CanvasTemplate b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

// Hashes the title, so equal templates hash alike wherever they are used as keys.
size_t qHash(CanvasTemplate tpl, size_t seed = 0);

// The item counts behind a content summary, over any list of items.
QString contentSummary(const QList<CanvasItem> &items);
