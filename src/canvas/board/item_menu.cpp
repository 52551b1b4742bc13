/*
 * Builds an item's context menu in two stages: itemMenu() turns the item's fields into a plain
 * list of entries, and toMenu() turns such a list into Qt menus, calling itself for submenus.
 * Titles, check marks and the choice of entries are fixed when the list is built, while commands
 * look up their target when they run. For that reason the commands hold the item's id and guarded
 * pointers to the store or viewport, not the item itself.
 */
#include "canvas/board/item_menu.h"

#include "canvas/board/canvas_viewport.h"
#include "canvas/document/canvas_share_image.h"
#include "canvas/model/canvas_item.h"
#include "canvas/model/canvas_store.h"
#include "history/pin_palette.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "ui/appearance.h"
#include "ui/key_sequence_text.h"
#include "ui/menu_look.h"

#include <QMenu>
#include <QPointer>
#include <QStyleOptionMenuItem>
#include <QUrl>

namespace {

// Links the two ends of the red colouring: toMenu() sets this property on each action and
// EntryMenu reads it back while drawing.
const char *const destructiveProperty = "destructive";

// Draws entries marked destructive in the system red; the style draws the rest.
class EntryMenu : public QMenu
{
public:
    using QMenu::QMenu;

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override
    {
        // The base class fills in the option first, palette included; setting the colours before
        // this call would let it overwrite them.
        QMenu::initStyleOption(option, action);
        if (!action->property(destructiveProperty).toBool())
            return;
        static const AdaptiveColor red {QColor(255, 59, 48), QColor(255, 69, 58)};
        const QColor color = red.resolved(palette());
        // Sets three roles because styles differ in which one they take a menu entry's text colour
        // from.
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            option->palette.setColor(role, color);
    }
};

ItemMenuEntry action(const QString &title, std::function<void()> command)
{
    ItemMenuEntry entry;
    entry.title = title;
    entry.command = std::move(command);
    return entry;
}

QString capitalised(const QString &name)
{
    // Raises only the first letter and leaves the rest as it is: "sky" becomes "Sky". An empty
    // name comes back unchanged.
    return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1);
}

// A command on the store that is skipped once the store is gone.
std::function<void()> onStore(CanvasStore *store, std::function<void(CanvasStore &)> command)
{
    // QPointer turns null when the store is destroyed, so a command that outlives the store does
    // nothing. The command is moved into the closure, which then owns it.
    return [store = QPointer<CanvasStore>(store), command = std::move(command)] {
        if (store)
            command(*store);
    };
}

void editText(CanvasStore &store, const QUuid &id)
{
    // The item may have been deleted between building the menu and choosing the entry. Without
    // this test a stale id would be handed on as both the selection and the item being edited.
    if (store.indexOf(id) < 0)
        return;
    store.select(id);
    store.setEditingID(id);
}

void pictureSection(QList<ItemMenuEntry> &menu, const CanvasItem &item, bool zoomedImage, CanvasStore *store,
    CanvasViewport *viewport)
{
    // The closures below copy the id, because `item` is a reference that may be gone by the time
    // one of them runs.
    const QUuid id = item.id;
    const QPointer<CanvasViewport> view(viewport);
    if (zoomedImage)
        menu.append(action(QStringLiteral("Back to Canvas"), [view] {
            if (view)
                view->leaveImageZoom();
        }));
    else
        menu.append(action(QStringLiteral("Zoom to Fit"), [view, id] {
            if (view)
                view->zoomToImage(id);
        }));
    menu.append(ItemMenuEntry::separator());
    menu.append(
        action(QStringLiteral("Crop"), onStore(store, [id](CanvasStore &s) { s.startCropping(id); })));
    // Offered only while the item has a crop to undo.
    if (item.crop)
        menu.append(
            action(QStringLiteral("Reset Crop"), onStore(store, [id](CanvasStore &s) { s.resetCrop(id); })));
    menu.append(ItemMenuEntry::separator());
    menu.append(action(
        QStringLiteral("Original Size"), onStore(store, [id](CanvasStore &s) { s.originalSize(id); })));
    menu.append(action(QStringLiteral("Restore Proportions"),
        onStore(store, [id](CanvasStore &s) { s.restoreProportions(id); })));
    menu.append(ItemMenuEntry::separator());
    // The second argument counts turns to the right: 1 here, and 3 for Rotate Left, since three
    // quarter turns right end where one turn left does.
    menu.append(
        action(QStringLiteral("Rotate Right"), onStore(store, [id](CanvasStore &s) { s.rotate(id, 1); })));
    menu.append(
        action(QStringLiteral("Rotate Left"), onStore(store, [id](CanvasStore &s) { s.rotate(id, 3); })));
    menu.append(action(
        QStringLiteral("Flip Horizontal"), onStore(store, [id](CanvasStore &s) { s.flip(id, true); })));
    menu.append(
        action(QStringLiteral("Flip Vertical"), onStore(store, [id](CanvasStore &s) { s.flip(id, false); })));
    menu.append(ItemMenuEntry::separator());
}

void linkSection(QList<ItemMenuEntry> &menu, const CanvasItem &item, CanvasStore *store)
{
    const QUuid id = item.id;
    // Offered for every link; only a web address opens.
    const std::optional<QUrl> url = isWebURL(item.url) ? std::optional<QUrl>(QUrl(*item.url)) : std::nullopt;
    // The address is copied at build time, so a later change to the item doesn't alter what this
    // entry opens. An item without a web address gets an empty optional, and the entry then does
    // nothing.
    menu.append(action(QStringLiteral("Open Link"), [url] {
        if (url && url->isValid())
            platform().workspace->openUrl(*url);
    }));
    // Offered only as long as the link has no preview image.
    if (!item.linkImage)
        menu.append(action(QStringLiteral("Load Preview"),
            onStore(store, [id](CanvasStore &s) { s.fetchLinkPreview(id); })));
    menu.append(ItemMenuEntry::separator());
}

ItemMenuEntry colourEntry(const CanvasItem &item, CanvasStore *store)
{
    ItemMenuEntry entry;
    entry.type = ItemMenuEntry::Type::Submenu;
    entry.title = QStringLiteral("Colour");
    entry.submenu = colourMenu(item, store);
    return entry;
}

void textSection(QList<ItemMenuEntry> &menu, const CanvasItem &item, CanvasStore *store)
{
    const QUuid id = item.id;
    menu.append(
        action(QStringLiteral("Edit Text"), onStore(store, [id](CanvasStore &s) { editText(s, id); })));
    menu.append(colourEntry(item, store));
    // A text box given a colour stays a text box.
    if (item.isNote() && !item.isTextBox()) {
        // The command captures this value and doesn't read the fill again, so it does what its
        // title said even if the fill changed while the menu was open: a note that was solid at
        // build time is set to not solid.
        const bool solid = item.fill == QLatin1String("solid");
        menu.append(action(solid ? QStringLiteral("Tinted Background") : QStringLiteral("Solid Background"),
            onStore(store, [id, solid](CanvasStore &s) { s.setNoteFill(id, !solid); })));
        menu.append(action(QStringLiteral("Draw in Note"), onStore(store, [id](CanvasStore &s) {
            // Skips the call for an item deleted since the menu was built, as drawing would
            // otherwise start on an id the store no longer holds.
            if (s.indexOf(id) >= 0)
                s.startDrawing(id);
        })));
    }
    menu.append(ItemMenuEntry::separator());
}

// What "Share…" offers: a web link's address, a picture's PNG, else the item's text. Nothing is
// made until an entry is chosen.
ShareMenu::ShareSource shareSource(const CanvasItem &item, CanvasStore *store)
{
    // The picture test comes first, so an item with an image is shared as a picture whatever else
    // it carries.
    if (item.imageName)
        return CanvasShareImage(store, item).source();
    ShareMenu::ShareSource source;
    source.kind = ShareMenu::ShareKind::Text;
    // A link whose address isn't a web URL falls through to the item's text, and an item with no
    // text shares an empty string.
    const QString text = item.isLink() && isWebURL(item.url) ? *item.url : item.text.value_or(QString());
    source.text = [text] { return text; };
    return source;
}

ItemMenuEntry shareEntry(const CanvasItem &item, CanvasStore *store)
{
    ItemMenuEntry entry;
    entry.type = ItemMenuEntry::Type::Submenu;
    entry.title = QStringLiteral("Share\u2026");
    entry.symbol = QStringLiteral("square.and.arrow.up");
    // Each share target becomes an ordinary action, so toMenu() needs no special case for sharing.
    for (const ShareMenu::ShareEntry &share : ShareMenu::entries(shareSource(item, store)))
        entry.submenu.append(action(share.title, share.action));
    return entry;
}

void commonEntries(QList<ItemMenuEntry> &menu, const CanvasItem &item, CanvasStore *store)
{
    const QUuid id = item.id;
    if (item.group)
        menu.append(action(QStringLiteral("Ungroup"), onStore(store, [id](CanvasStore &s) {
            if (s.indexOf(id) < 0)
                return;
            // ungroupSelection() works on the selection, not on an id, so the item's whole group
            // has to be selected first.
            s.selectWithGroup(id);
            s.ungroupSelection();
        })));
    ItemMenuEntry duplicate = action(QStringLiteral("Duplicate"), onStore(store, [id](CanvasStore &s) {
        if (s.indexOf(id) < 0)
            return;
        // An item that is already selected keeps the selection, so everything selected is
        // duplicated with it. With A and B selected, the entry on A copies both; on an unselected
        // C it first moves the selection to C and its group.
        if (!s.selectedIDs().contains(id))
            s.selectWithGroup(id);
        s.duplicateSelection();
    }));
    duplicate.shortcut = QKeySequence(Qt::CTRL | Qt::Key_D);
    menu.append(duplicate);
    menu.append(action(QStringLiteral("Bring to Front"),
        onStore(store, [id](CanvasStore &s) { s.bringToFront(id, true); })));
    menu.append(
        action(QStringLiteral("Send to Back"), onStore(store, [id](CanvasStore &s) { s.sendToBack(id); })));
    menu.append(ItemMenuEntry::separator());
    // Ink gets neither this entry nor the share submenu, which leaves Delete directly after the
    // separator.
    if (!item.isInk())
        menu.append(action(item.isLink() ? QStringLiteral("Copy Link") : QStringLiteral("Copy"),
            onStore(store, [id](CanvasStore &s) { s.copyItem(id); })));
    if (!item.isInk())
        menu.append(shareEntry(item, store));
    ItemMenuEntry remove
        = action(QStringLiteral("Delete"), onStore(store, [id](CanvasStore &s) { s.deleteItem(id); }));
    remove.destructive = true;
    menu.append(remove);
}

} // namespace

QList<ItemMenuEntry> itemMenu(
    const CanvasItem &item, bool zoomedImage, CanvasStore *store, CanvasViewport *viewport)
{
    QList<ItemMenuEntry> menu;
    // The first matching kind wins, so the order of the tests matters. Ink has an empty branch to
    // keep it out of the text section; its menu starts with the common entries. The other sections
    // end with a separator that divides them from those entries.
    if (item.imageName) {
        pictureSection(menu, item, zoomedImage, store, viewport);
    } else if (item.isLink()) {
        linkSection(menu, item, store);
    } else if (item.isInk()) {
    } else if (item.isFrame()) {
        const QUuid id = item.id;
        menu.append(action(
            QStringLiteral("Rename Dorel"), onStore(store, [id](CanvasStore &s) { editText(s, id); })));
        menu.append(colourEntry(item, store));
        menu.append(ItemMenuEntry::separator());
    } else {
        textSection(menu, item, store);
    }
    commonEntries(menu, item, store);
    return menu;
}

QList<ItemMenuEntry> colourMenu(const CanvasItem &item, CanvasStore *store)
{
    const QUuid id = item.id;
    // Copies the store pointer and id, since the command it returns runs after this function has
    // ended. An empty name is passed on to the store as no colour.
    const auto choose = [store, id](const std::optional<QString> &name) {
        return onStore(store, [id, name](CanvasStore &s) { s.setNoteColor(id, name); });
    };
    QList<ItemMenuEntry> menu;
    const auto add = [&menu, &item, &choose](const QString &title, const std::optional<QString> &name) {
        ItemMenuEntry entry = action(title, choose(name));
        entry.checkable = true;
        // The check mark goes by the stored name, not the title. A colour missing from the list
        // leaves all entries unchecked.
        entry.checked = item.color == name;
        menu.append(entry);
    };
    if (item.isFrame()) {
        add(QStringLiteral("Default"), std::nullopt);
        for (const PinPaletteEntry &entry : pinPalette())
            add(capitalised(entry.name), entry.name);
        return menu;
    }
    // These names are what the store receives and what the check mark is compared with; renaming
    // one would leave items already holding the old name without a match.
    for (const char *name : {"sky", "rose", "peach", "lilac", "peri", "stone"})
        add(capitalised(QLatin1String(name)), QString::fromLatin1(name));
    return menu;
}

QMenu *toMenu(const QList<ItemMenuEntry> &entries, QWidget *parent)
{
    auto *menu = new EntryMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    takeWindowLook(menu, parent);
    for (const ItemMenuEntry &entry : entries) {
        switch (entry.type) {
        case ItemMenuEntry::Type::Separator:
            menu->addSeparator();
            break;
        case ItemMenuEntry::Type::Submenu: {
            // The submenu is a child of this menu and is destroyed along with it, to whatever
            // depth the entries nest.
            QMenu *sub = toMenu(entry.submenu, menu);
            // The recursive call switched delete-on-close on. A submenu closes whenever the
            // pointer moves to another entry, and it must survive that to be opened again.
            sub->setAttribute(Qt::WA_DeleteOnClose, false);
            sub->setTitle(entry.title);
            if (!entry.symbol.isEmpty())
                sub->setIcon(menuIcon(entry.symbol, menu->palette()));
            menu->addMenu(sub);
            break;
        }
        case ItemMenuEntry::Type::Action: {
            // The text shows only the first key combination of the shortcut, which is why an empty
            // sequence has to be ruled out before indexing.
            QAction *item = menu->addAction(
                entry.shortcut.isEmpty() ? entry.title : menuEntryText(entry.title, entry.shortcut[0]));
            // The menu is the context object, so the connection ends with it. An action entry must
            // carry a command, because calling an empty std::function throws.
            QObject::connect(item, &QAction::triggered, menu, entry.command);
            item->setProperty(destructiveProperty, entry.destructive);
            if (entry.checkable) {
                item->setCheckable(true);
                item->setChecked(entry.checked);
            }
            if (!entry.symbol.isEmpty())
                item->setIcon(menuIcon(entry.symbol, menu->palette()));
            if (!entry.shortcut.isEmpty()) {
                item->setShortcut(entry.shortcut);
                // Limits the key to the menu itself. With a wider context it could clash with the
                // same key bound elsewhere in the window, and Qt triggers neither of two ambiguous
                // shortcuts.
                item->setShortcutContext(Qt::WidgetShortcut);
                // Context menus may hide shortcuts depending on platform and style, so showing it
                // is asked for explicitly.
                item->setShortcutVisibleInContextMenu(true);
            }
            break;
        }
        }
    }
    return menu;
}
