/*
 * Decides whether an item's rendering can be kept, by comparing its slot with another, and words
 * what a screen reader says for the item.
 */
#include "canvas/items/item_slot.h"

bool ItemSlot::Key::operator==(const Key &other) const
{
    // QRectF's own comparison is fuzzy; the key must not be.
    return rect.x() == other.rect.x() && rect.y() == other.rect.y() && rect.width() == other.rect.width()
        && rect.height() == other.rect.height() && zoom == other.zoom && light == other.light
        && editingAny == other.editingAny && drawingAny == other.drawingAny
        && croppingAny == other.croppingAny && zoomedAny == other.zoomedAny && crowded == other.crowded;
}

bool ItemSlot::operator==(const ItemSlot &other) const
{
    // Both sides are tested, so the update in which an item stops being live still draws it again.
    if (live || other.live)
        return false;
    // The selected flag is left out, so a change of selection alone does not make two slots
    // differ.
    return item == other.item && key == other.key;
}

QString accessibilityLabel(const CanvasItem &item)
{
    const QString text = item.text.value_or(QString());
    if (item.kind) {
        if (item.isFrame())
            return QStringLiteral("Dorel, ") + text;
        if (item.isInk())
            return QStringLiteral("Drawing");
        // The title comes first, then the address; with neither, only the prefix is read.
        if (item.isLink())
            return QStringLiteral("Link, ") + item.linkTitle.value_or(item.url.value_or(QString()));
        if (item.imageName)
            return QStringLiteral("Picture");
        return QStringLiteral("Text, ") + text;
    }
    if (item.imageName)
        return QStringLiteral("Picture");
    if (!item.text)
        return QStringLiteral("Text, ");
    // A text box given a colour from its menu is still a text box.
    if (item.color && item.fill != QLatin1String("clear")) {
        // A title "Shop" and text "milk" with marks give "Note, Shop, milk, with a sketch"; a
        // missing title leaves its place empty between the commas.
        QString label
            = QStringLiteral("Note, ") + item.title.value_or(QString()) + QStringLiteral(", ") + text;
        if (item.marks && !item.marks->isEmpty())
            label += QStringLiteral(", with a sketch");
        return label;
    }
    return QStringLiteral("Text, ") + text;
}
