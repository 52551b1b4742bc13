#pragma once

#include "platform/main_queue.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QString>
#include <Qt>
#include <optional>

class QWidget;

// The delayed hover label of a control: 0.4 s after the pointer enters, its name shows in a
// small dark capsule below (or above) the control, kept inside the window. The name is also the
// control's accessible name. Containers choose the side and edge for everything inside them
// through the properties below, found up the parent chain.
class HoverName : public QObject
{
    Q_OBJECT
public:
    static constexpr double delay = 0.4;
    static constexpr double labelHeight = 22;
    static constexpr double gap = 30; // from the control's edge to the label's same edge
    // Property names a container sets: a bool, and a Qt::AlignLeft / AlignHCenter / AlignRight.
    static constexpr const char *aboveProperty = "hoverNameAbove";
    static constexpr const char *edgeProperty = "hoverNameEdge";
    // The widget that hosts labels: the nearest ancestor with this property set true.
    static constexpr const char *hostProperty = "hoverNameHost";

    // Attaches the label to the control; it lives as long as the control.
    static HoverName *attach(QWidget *control, const QString &name);
    // A label for a part of a widget that paints its own controls (a grip on the board): the
    // widget says when the pointer enters the part and when it leaves.
    static HoverName *attachToArea(QWidget *owner, const QString &name);

    // The pointer is over `area`, in the owner's coordinates; another area starts again.
    void enterArea(const QRect &area);
    void leaveArea();
    // The pointer went into something the control opened (its menu): the label goes as on
    // leaving, and comes back only with the next entry.
    void dismiss();

    // Labels are drawn over every sibling, however the host restacks its children: `host` puts
    // the ones it holds back on top.
    static bool isLabel(const QObject *object);
    static void raiseLabels(QWidget *host);

    QString name() const { return m_name; }
    bool shown() const { return m_label != nullptr; }
    QWidget *label() const { return m_label; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HoverName(QWidget *control, const QString &name, bool wholeControl);
    void entered();
    void left();
    void show();
    void hide();

    QWidget *m_control;
    QString m_name;
    bool m_wholeControl;
    std::optional<QRect> m_area; // the part hovered, for a label of an area
    WorkItemPtr m_work;
    QPointer<QWidget> m_label;
};

// The horizontal shift that keeps a centred label inside the window: the label's width is
// estimated from its characters, `spot` is the control's frame in the window and `rightLimit`
// the window's width less 8 (none without a window).
double hoverLabelShift(
    const QString &name, Qt::Alignment edge, const QRectF &spot, std::optional<double> rightLimit);
double estimatedLabelWidth(const QString &name);
