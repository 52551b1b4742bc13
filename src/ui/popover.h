#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QRect>
#include <QWidget>

// Where a popover opens below its anchor: its window frame in screen coordinates and the x of
// its arrow's tip inside that frame.
struct PopoverPlacement
{
    QRect frame;
    int arrowX = 0;

    bool operator==(const PopoverPlacement &) const = default;
};

// A small window attached below a control, with its arrow on the control's bottom edge: the
// content on the glass surface in a rounded body, drawn as one shape with the arrow. It is a
// Qt popup, so a click elsewhere or Escape closes it; closing only hides it.
class Popover : public QWidget
{
    Q_OBJECT
public:
    static constexpr int arrowHeight = 9;
    static constexpr int arrowHalfWidth = 10;
    static constexpr int cornerRadius = 12;
    static constexpr int screenMargin = 8;

    // The popover takes the content; `anchor` owns the popover.
    Popover(QWidget *content, QWidget *anchor);

    // Below the anchor's rectangle (screen coordinates), centred on it and moved sideways to stay
    // inside `screen`; the arrow keeps pointing at the anchor's centre as far as the body allows.
    static PopoverPlacement placement(const QRect &anchor, const QSize &size, const QRect &screen);

    // Lays the content out at its size, places the popover below its anchor and shows it.
    void open();
    int arrowX() const { return m_arrowX; }
    QWidget *content() const { return m_content; }

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The outline of body and arrow in the popover's own coordinates.
    QPainterPath outline() const;
    void updateMask();

    QWidget *m_content;
    QPointer<QWidget> m_anchor;
    int m_arrowX = 0;
};
