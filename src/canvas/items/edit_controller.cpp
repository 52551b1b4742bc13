/*
 * Keeps the text and title of the item being edited in step with the store. Every store change
 * runs storeChanged, which acts only when the store's editing id differs from the one held here:
 * it commits the edit that ended, then seeds both fields from the item now edited. Typed values
 * pass through record into the fields and the store's draft maps, and an id present in either map
 * is what marks an edit as typed.
 */
#include "canvas/items/edit_controller.h"

#include "canvas/model/canvas_store.h"

EditController::EditController(CanvasStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    connect(store, &CanvasStore::stateChanged, this, &EditController::storeChanged);
    // Picks up an edit that was already under way when the controller was made.
    storeChanged();
}

void EditController::setEditText(const QUuid &id, const QString &text)
{
    if (m_store)
        record(id, text, m_editText, m_store->draftText);
}

void EditController::setEditTitle(const QUuid &id, const QString &title)
{
    if (m_store)
        record(id, title, m_editTitle, m_store->draftTitle);
}

void EditController::record(
    const QUuid &id, const QString &value, QString &field, QHash<QUuid, QString> &drafts)
{
    // An equal value is dropped too, so an editor echoing its seeded text does not count as
    // typing.
    if (m_editingID != id || m_store->editingID() != id || value == field)
        return;
    // Only the first change of an edit marks the document.
    if (!typed(id) && m_store->onTyping)
        m_store->onTyping();
    field = value;
    drafts.insert(id, value);
}

bool EditController::typed(const QUuid &id) const
{
    return m_store->draftText.contains(id) || m_store->draftTitle.contains(id);
}

void EditController::storeChanged()
{
    if (!m_store || m_store->editingID() == m_editingID)
        return;
    const std::optional<QUuid> ended = m_editingID;
    // Taken first: committing changes the store again, and that change must find nothing to do.
    m_editingID = m_store->editingID();
    if (ended)
        commitOnEditEnd(*ended, m_editText, m_editTitle);
    // Looked up after the commit, which may have removed an item and shifted the indexes.
    const qsizetype index = m_editingID ? m_store->indexOf(*m_editingID) : -1;
    const CanvasItem *item = index >= 0 ? &m_store->items()[index] : nullptr;
    m_editText = item ? item->text.value_or(QString()) : QString();
    m_editTitle = item ? item->title.value_or(QString()) : QString();
    m_titleFirst = item && m_nextTitleFirst;
    m_nextTitleFirst = false;
    Q_EMIT editingChanged();
}

void EditController::commitOnEditEnd(const QUuid &id, const QString &text, const QString &title)
{
    CanvasStore &store = *m_store;
    // Read before the drafts are removed, since typed looks in those same maps.
    const bool wasTyped = typed(id);
    store.draftText.remove(id);
    store.draftTitle.remove(id);
    const qsizetype index = store.indexOf(id);
    if (store.freshText.contains(id)) {
        store.commitNewText(id, text);
        return;
    }
    // An editor opened and closed without typing changes nothing.
    if (!wasTyped || index < 0)
        return;
    // A copy, because the calls below may change the list it comes from.
    const CanvasItem item = store.items()[index];
    // A colour from the menu does not make a text box a note.
    if (item.isTextBox() && text.trimmed().isEmpty())
        store.deleteItem(id);
    else
        store.commitDrafts(
            id, text, item.isNote() && !item.isTextBox() ? std::optional(title) : std::nullopt);
}
