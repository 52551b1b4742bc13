/*
 * Holds the panel's view state and emits one changed signal that does not say which field moved,
 * so listeners read back what they need.
 */
#include "history-panel/panel_model.h"

#include "ui/window_utils.h"

PanelModel::PanelModel(QObject *parent)
    : QObject(parent)
{
}

template <typename T> void PanelModel::publish(T &field, const T &value)
{
    // An equal value emits nothing, so a listener writing back what it just read cannot loop.
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

void PanelModel::setQuery(const QString &query)
{
    publish(m_query, query);
}

void PanelModel::setSelection(int selection)
{
    publish(m_selection, selection);
}

void PanelModel::setEditingID(const std::optional<QUuid> &id)
{
    publish(m_editingID, id);
}

void PanelModel::setCopiedID(const std::optional<QUuid> &id)
{
    publish(m_copiedID, id);
}

void PanelModel::prepareForOpen()
{
    // The fields are assigned directly, so listeners get one signal after the whole reset and see
    // no half-reset state.
    m_query.clear();
    m_selection = 0;
    m_mouseAtOpen = mouseLocation();
    m_selectionFromKeys = false;
    m_editingID.reset();
    m_copiedID.reset();
    ++m_openCount;
    Q_EMIT changed();
}
