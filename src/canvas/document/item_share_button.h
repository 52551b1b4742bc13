#pragma once

#include "canvas/model/canvas_item.h"
#include "ui/share_menu.h"

#include <QAbstractButton>
#include <QPointer>
#include <optional>

class CanvasStore;

// The share button of one item's action bar: a picture goes as a PNG file "Image.png", any
// other item as its text. A click pops the Share menu below the button.
class ItemShareButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int side = 32;

    ItemShareButton(CanvasStore *store, CanvasItem item, QWidget *parent = nullptr);

    void setItem(const CanvasItem &item) { m_item = item; }
    // What a click shares, made at the click: a picture is written to a new file each time.
    // None when a picture has no PNG bytes or its file could not be written.
    static std::optional<ShareMenu::ShareSource> sourceForClick(CanvasStore *store, const CanvasItem &item);

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void share();

    QPointer<CanvasStore> m_store;
    CanvasItem m_item;
    bool m_hovered = false;
};
