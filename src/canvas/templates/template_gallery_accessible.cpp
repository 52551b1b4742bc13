// The gallery for assistive technology: its own element and one element per painted control.
#include "canvas/templates/template_gallery_accessible.h"

#include "canvas/templates/template_gallery.h"
#include "canvas/templates/template_gallery_rules.h"
#include "canvas/templates/template_gallery_state.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace {

using Hit = TemplateGalleryHit;

} // namespace

// One control of the gallery for assistive technology, named as a person reads it: a card by
// its title and tagline, with the named action "Use Template" beside its default action.
class TemplateGallery::ElementAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // The element is kept by value as part and index, so it names a position rather than a
    // template: the card at index 2 speaks for whichever template the filter puts there.
    ElementAccessible(TemplateGallery *gallery, TemplateGalleryHit element)
        : m_gallery(gallery)
        , m_element(element)
    {
    }

    static QString useAction() { return QStringLiteral("Use Template"); }

    // Holds only while the gallery lives and still lists the same part and index. If a search
    // leaves three cards, the element of card 4 is invalid, and it becomes valid again once the
    // list is long enough.
    bool isValid() const override { return m_gallery && m_gallery->accessibleElements().contains(m_element); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_gallery ? m_gallery->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_gallery); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        // The validity check also guards the lookup below: a card that is listed has an index
        // within visibleTemplates, which at() requires.
        if (t != QAccessible::Name || !isValid())
            return {};
        switch (m_element.part) {
        case Hit::Card: {
            const CanvasTemplate tpl = m_gallery->m_state.visibleTemplates().at(m_element.index);
            return tpl.rawValue() + QStringLiteral(". ") + tpl.tagline();
        }
        case Hit::Chip:
            return TemplateGalleryRules::chips().value(m_element.index);
        case Hit::Close:
            return QStringLiteral("Close");
        case Hit::Back:
            return QStringLiteral("All Templates");
        case Hit::Use:
            return QStringLiteral("Use Template");
        case Hit::ClearSearch:
            return QStringLiteral("Clear search");
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // The rectangle comes in fractional gallery coordinates and is rounded outwards, so 10.4
        // to 20.2 becomes 10 to 21 and no edge of the control is cut off.
        const QRect local = m_gallery->elementRect(m_element).toAlignedRect();
        return QRect(m_gallery->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // templateFocus counts cards, so the part has to be tested first; otherwise chip 2 would
        // report focus while card 2 has it.
        state.focusable = m_element.part == Hit::Card;
        state.focused = state.focusable && m_gallery && m_gallery->m_state.templateFocus() == m_element.index;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        return m_element.part == Hit::Card ? QStringList {pressAction(), useAction()}
                                           : QStringList {pressAction()};
    }
    void doAction(const QString &name) override
    {
        // A caller may still hold this element after a filter or page change, so it is checked
        // again before its index is used.
        if (!isValid())
            return;
        if (name == pressAction())
            m_gallery->activate(m_element, false);
        else if (name == useAction() && m_element.part == Hit::Card)
            m_gallery->use(m_gallery->m_state.visibleTemplates().at(m_element.index));
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Turns null when the gallery is destroyed. The element is registered with QAccessible and is
    // no child of the gallery, hence the null checks above.
    QPointer<TemplateGallery> m_gallery;
    TemplateGalleryHit m_element;
};

namespace {

// The gallery's own element: its search field first, then its painted controls. The hover spots
// are left out: the painted controls speak for themselves.
class GalleryAccessible : public QAccessibleWidget
{
public:
    explicit GalleryAccessible(TemplateGallery *gallery)
        : QAccessibleWidget(gallery, QAccessible::Dialog, QStringLiteral("Templates"))
    {
    }

    int childCount() const override { return 1 + int(gallery()->accessibleElements().size()); }
    QAccessibleInterface *child(int index) const override
    {
        // Painted controls are shifted by one behind the search field: child 1 is
        // accessibleElement(0). A negative or too large index gives null there.
        return index == 0 ? QAccessible::queryAccessibleInterface(gallery()->searchField())
                          : gallery()->accessibleElement(index - 1);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child && child->object() == gallery()->searchField())
            return 0;
        const int elements = int(gallery()->accessibleElements().size());
        for (int i = 0; i < elements; ++i) {
            // Painted elements have no QObject to compare, so identity rests on accessibleElement
            // returning the same interface for the same part and index each time.
            if (gallery()->accessibleElement(i) == child)
                return 1 + i;
        }
        return -1;
    }

private:
    TemplateGallery *gallery() const { return static_cast<TemplateGallery *>(widget()); }
};

} // namespace

QAccessibleInterface *galleryAccessible(const QString &, QObject *object)
{
    auto *gallery = qobject_cast<TemplateGallery *>(object);
    return gallery ? new GalleryAccessible(gallery) : nullptr;
}

// The one list that the child count, child indexes and validity are derived from; while the
// gallery is off screen it is empty, which makes its elements invalid.
QList<TemplateGalleryHit> TemplateGallery::accessibleElements() const
{
    if (!m_onScreen)
        return {};
    if (m_state.templateInspecting())
        return {{Hit::Back}, {Hit::Close}, {Hit::Use}};
    QList<Hit> elements {{Hit::Close}};
    for (int i = 0; i < TemplateGalleryRules::chips().size(); ++i)
        elements.append(Hit {Hit::Chip, i});
    // This entry shifts the cards: with five chips the first card is at position 6, or at 7 once
    // there is a query.
    if (!m_state.templateQuery().isEmpty())
        elements.append(Hit {Hit::ClearSearch});
    for (int i = 0; i < m_state.visibleTemplates().size(); ++i)
        elements.append(Hit {Hit::Card, i});
    return elements;
}

QAccessibleInterface *TemplateGallery::accessibleElement(int index) const
{
    const QList<Hit> elements = accessibleElements();
    if (index < 0 || index >= elements.size())
        return nullptr;
    const Hit element = elements.at(index);
    // Keyed by part and index rather than list position, so a card keeps its interface when the
    // clear button comes or goes. Card 2 gives "7/2" and the close button "2/-1".
    const QString key = QStringLiteral("%1/%2").arg(int(element.part)).arg(element.index);
    auto found = m_elementIDs.constFind(key);
    // QAccessible takes ownership on registering, and only the ID is kept here. Registering on
    // each call would hand out a new pointer and leave indexOfChild without a match.
    if (found == m_elementIDs.cend())
        found = m_elementIDs.insert(key,
            QAccessible::registerAccessibleInterface(
                new ElementAccessible(const_cast<TemplateGallery *>(this), element)));
    return QAccessible::accessibleInterface(*found);
}

QRectF TemplateGallery::elementRect(const TemplateGalleryHit &element) const
{
    const TemplateGalleryLayout layout = currentLayout();
    switch (element.part) {
    case Hit::Card:
        return layout.windowRect(layout.cards.value(element.index));
    case Hit::Chip:
        return layout.windowRect(layout.chips.value(element.index));
    case Hit::Close:
        return layout.windowRect(layout.closeButton);
    case Hit::Back:
        return layout.windowRect(layout.backButton);
    case Hit::Use:
        return layout.windowRect(layout.useButton);
    case Hit::ClearSearch:
        return layout.windowRect(layout.clearButton);
    default:
        return {};
    }
}
