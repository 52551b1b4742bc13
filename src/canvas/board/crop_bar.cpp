/*
 * Lays two buttons in a fixed-size row and turns each click into one call on the store. The bar
 * keeps no crop state; it draws its capsule background, and the buttons sit on it as child
 * widgets.
 */
#include "canvas/board/crop_bar.h"

#include "canvas/board/bar_capsule.h"
#include "canvas/model/canvas_colors.h"
#include "canvas/model/canvas_store.h"
#include "ui/bar_button.h"
#include "ui/text_capsule.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace {

// A text on a faint capsule, without platform chrome.
class CancelButton : public QAbstractButton
{
public:
    explicit CancelButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(QStringLiteral("Cancel"));
        setAccessibleName(text());
        setCursor(Qt::ArrowCursor);
        QFont font;
        font.setPixelSize(12);
        font.setWeight(QFont::Medium);
        setFont(font);
        // The text width is rounded up so that a fractional advance is not cut, then widened by
        // 28: an advance of 38.2 gives 39 + 28 = 67.
        setFixedSize(int(std::ceil(QFontMetricsF(font).horizontalAdvance(text()))) + 28, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintTextCapsule(painter, QRectF(rect()), withOpacity(Qt::white, isDown() ? 0.2 : 0.12),
            palette().color(QPalette::WindowText), text());
    }
};

} // namespace

CropBar::CropBar(CanvasStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("cropBar"));
    setCursor(Qt::ArrowCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(8);
    auto *cancel = new CancelButton(this);
    QAbstractButton *crop = pillButtonLabel(QStringLiteral("Crop"), 28, 18, this);
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        // The picture keeps the crop it had; only the overlay goes.
        if (m_store)
            m_store->endCropping();
    });
    // The store is held weakly, so a click that comes after it is gone does nothing.
    connect(crop, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            m_store->commitCrop();
    });
    row->addWidget(cancel);
    row->addWidget(crop);
    // The height is the 28 of the Cancel button plus the margins of 6 above and below.
    setFixedSize(row->sizeHint().width(), barHeight);
}

void CropBar::paintEvent(QPaintEvent *)
{
    paintBarCapsule(*this);
}
