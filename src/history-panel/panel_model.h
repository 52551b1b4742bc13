#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QUuid>
#include <optional>

// The history panel's view state, shared by the controller and the history view.
class PanelModel : public QObject
{
    Q_OBJECT
public:
    explicit PanelModel(QObject *parent = nullptr);

    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    // Index into the visible list of the selected row.
    int selection() const { return m_selection; }
    void setSelection(int selection);
    // The item whose pin editor is open.
    const std::optional<QUuid> &editingID() const { return m_editingID; }
    void setEditingID(const std::optional<QUuid> &id);
    // How often the panel was opened in this process; the view acts on each opening.
    int openCount() const { return m_openCount; }
    // Where the pointer was at the last opening; hovering is ignored while it stays there.
    QPointF mouseAtOpen() const { return m_mouseAtOpen; }
    // The selection was last moved by the arrow keys, so the view scrolls it into sight.
    bool selectionFromKeys() const { return m_selectionFromKeys; }
    void setSelectionFromKeys(bool fromKeys) { m_selectionFromKeys = fromKeys; }
    // The item whose row shows the copied mark.
    const std::optional<QUuid> &copiedID() const { return m_copiedID; }
    void setCopiedID(const std::optional<QUuid> &id);

    // Resets the state for a new opening and counts it.
    void prepareForOpen();

Q_SIGNALS:
    void changed();

private:
    template <typename T> void publish(T &field, const T &value);

    QString m_query;
    int m_selection = 0;
    std::optional<QUuid> m_editingID;
    int m_openCount = 0;
    QPointF m_mouseAtOpen;
    bool m_selectionFromKeys = false;
    std::optional<QUuid> m_copiedID;
};
