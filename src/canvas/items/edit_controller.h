#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <optional>

class CanvasStore;

// The text of the item being edited in place, and its commit. It follows the store's editing id:
// when editing begins the text and title are seeded from the item (seeding is not typing); the
// user's changes become the store's drafts; when the id moves away the edit is committed,
// whatever became of the editor widget.
class EditController : public QObject
{
    Q_OBJECT
public:
    explicit EditController(CanvasStore *store, QObject *parent = nullptr);

    std::optional<QUuid> editingID() const { return m_editingID; }
    const QString &editText() const { return m_editText; }
    const QString &editTitle() const { return m_editTitle; }
    // Whether the edit began from a note's title, which then takes the first focus.
    bool titleFirst() const { return m_titleFirst; }
    // Said just before editing begins; applies to that edit only.
    void setTitleFirst(bool titleFirst) { m_nextTitleFirst = titleFirst; }
    // The user's changes; ignored unless the store is editing this item.
    void setEditText(const QUuid &id, const QString &text);
    void setEditTitle(const QUuid &id, const QString &title);

Q_SIGNALS:
    // Editing began, ended or moved to another item.
    void editingChanged();

private:
    void storeChanged();
    void commitOnEditEnd(const QUuid &id, const QString &text, const QString &title);
    void record(const QUuid &id, const QString &value, QString &field, QHash<QUuid, QString> &drafts);
    bool typed(const QUuid &id) const;

    QPointer<CanvasStore> m_store;
    std::optional<QUuid> m_editingID;
    QString m_editText;
    QString m_editTitle;
    bool m_titleFirst = false;
    bool m_nextTitleFirst = false;
};
