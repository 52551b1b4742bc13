#pragma once

#include "canvas/model/canvas_item.h"
#include "ui/share_menu.h"

#include <QByteArray>
#include <QPointer>

class CanvasStore;

// One picture item shared as PNG data named "Image.png", from the item's context menu.
class CanvasShareImage
{
public:
    static constexpr const char *suggestedName = "Image.png";

    CanvasShareImage(CanvasStore *store, CanvasItem item);

    // The picture's PNG bytes, cut to its crop; empty when there are none.
    QByteArray data() const;
    ShareMenu::ShareSource source() const;
    // Writes the bytes to "Image.png" in a new folder of its own under "TavelkoShareItem";
    // empty when it could not be written.
    static QString writeItemPicture(const QByteArray &png);

private:
    QPointer<CanvasStore> m_store;
    CanvasItem m_item;
};
