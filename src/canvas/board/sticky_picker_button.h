#pragma once

#include "canvas/model/canvas_item.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QStringList>

class CanvasStore;
class Popover;
class StickyPickerPanel;

// The display name of a note colour key; keys other than the six are "Stone".
QString paletteDisplayName(const QString &key);

// How a note of a colour and look shows on a light canvas: its fill and its text colour.
struct StickySwatch
{
    QColor fill;
    QColor contrast;

    bool operator==(const StickySwatch &) const = default;
};
StickySwatch stickySwatch(const std::optional<QString> &key, bool solid);

// The swatch of a selected note's colour in its action bar. A click opens the popover in which
// the note's colour and background are chosen; each choice is one undo step, and the popover
// stays open and follows the note.
class StickyPickerButton : public QAbstractButton
{
    Q_OBJECT
public:
    static const QStringList &colourKeys();

    StickyPickerButton(const CanvasItem &item, CanvasStore *store, QWidget *parent = nullptr);
    ~StickyPickerButton() override;

    // The note as the store has it now.
    void setItem(const CanvasItem &item);
    bool isOpen() const { return m_open; }
    // The popover while it is open.
    Popover *popover() const;

    QSize sizeHint() const override { return QSize(34, 32); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void toggle();

    CanvasItem m_item;
    QPointer<CanvasStore> m_store;
    bool m_open = false;
    QPointer<Popover> m_popover;
    QPointer<StickyPickerPanel> m_panel;
};
