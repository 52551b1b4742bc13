/*
 * Shows a small text label near a control after the pointer has rested on it, and fades it out
 * when the pointer leaves. An event filter on the control, or calls reporting an area within it,
 * start a delayed show; leaving cancels that show and hides the label. Each object holds at most
 * one pending show and one current label. Where the label goes depends on properties read from the
 * control and its containers.
 */
#include "ui/hover_name.h"

#include "platform/platform.h"
#include "platform/reduce_motion.h"
#include "ui/text_capsule.h"
#include "ui/widget_fade.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QWidget>

namespace {

class Label : public QWidget
{
public:
    Label(const QString &text, QWidget *parent)
        : QWidget(parent)
        , m_text(text)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont f = font();
        f.setPixelSize(11);
        f.setWeight(QFont::Medium);
        setFont(f);
        resize(int(std::ceil(QFontMetricsF(f).horizontalAdvance(text))) + 16, int(HoverName::labelHeight));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintTextCapsule(painter, QRectF(rect()), QColor::fromRgbF(0, 0, 0, 0.85f), Qt::white, m_text);
    }

private:
    QString m_text;
};

// Found on the widget or a container up to its window: a popup's settings are its own, not
// those of the bar that opened it.
QVariant inherited(const QWidget *widget, const char *property)
{
    // The window itself is still asked; the walk ends after it.
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QVariant value = w->property(property);
        if (value.isValid())
            return value;
    }
    return {};
}

} // namespace

double estimatedLabelWidth(const QString &name)
{
    int characters = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    while (finder.toNextBoundary() != -1)
        ++characters;
    // Counts graphemes, so a letter with a combining accent is one character. "Crop" gives 4 * 6.4
    // + 18 = 43.6.
    return characters * 6.4 + 18;
}

double hoverLabelShift(
    const QString &name, Qt::Alignment edge, const QRectF &spot, std::optional<double> rightLimit)
{
    // Labels aligned to a side are not shifted, and an empty spot means there is no position to
    // judge by.
    if (!(edge & Qt::AlignHCenter) || spot == QRectF())
        return 0;
    const double w = estimatedLabelWidth(name);
    const double left = spot.center().x() - w / 2;
    // For "Crop" centred at 10 the left edge is at -11.8, so the shift is 19.8. The left margin is
    // tested first and wins when the label fits neither side.
    if (left < 8)
        return 8 - left;
    const double right = spot.center().x() + w / 2;
    if (rightLimit && right > *rightLimit)
        return *rightLimit - right;
    return 0;
}

bool HoverName::isLabel(const QObject *object)
{
    // Label has no Q_OBJECT, so qobject_cast could not tell it from other widgets.
    return dynamic_cast<const Label *>(object) != nullptr;
}

void HoverName::raiseLabels(QWidget *host)
{
    // Raising reorders the list walked.
    const QObjectList children = host->children();
    for (QObject *child : children) {
        if (auto *label = dynamic_cast<Label *>(child))
            label->raise();
    }
}

HoverName *HoverName::attach(QWidget *control, const QString &name)
{
    return new HoverName(control, name, true);
}

HoverName *HoverName::attachToArea(QWidget *owner, const QString &name)
{
    return new HoverName(owner, name, false);
}

HoverName::HoverName(QWidget *control, const QString &name, bool wholeControl)
    : QObject(control)
    , m_control(control)
    , m_name(name)
    , m_wholeControl(wholeControl)
{
    // An area's name describes only part of the owner, so the owner's accessible name stays as it
    // is.
    if (wholeControl) {
        control->setAccessibleName(name);
        control->setAttribute(Qt::WA_Hover);
    }
    control->installEventFilter(this);
}

void HoverName::enterArea(const QRect &area)
{
    // Repeated reports of the same area must not restart the delay or hide the label.
    if (m_area == area)
        return;
    hide();
    // Set before entered(), since show() places the label by this area when the delay is over.
    m_area = area;
    entered();
}

void HoverName::leaveArea()
{
    if (!m_area)
        return;
    m_area.reset();
    left();
}

bool HoverName::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::Enter:
            if (m_wholeControl)
                entered();
            break;
        case QEvent::Leave:
            // Leaving the owner also ends the area, even if no one has called leaveArea().
            if (m_wholeControl)
                left();
            else
                leaveArea();
            break;
        case QEvent::Hide:
        case QEvent::HideToParent:
            // Gone with its control, at once; a pending show must not bring it back. The label
            // is deleted later: this hide may come while Qt walks the label's siblings.
            if (m_work)
                m_work->cancel();
            if (m_label) {
                m_label->hide();
                m_label->deleteLater();
                m_label = nullptr;
            }
            m_area.reset();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void HoverName::dismiss()
{
    left();
}

void HoverName::entered()
{
    // At most one show is pending; entering again starts the delay anew.
    if (m_work)
        m_work->cancel();
    // The queued call can outlive this object, so it holds a guarded pointer.
    const QPointer<HoverName> self(this);
    m_work = platform().mainQueue->asyncAfter(delay, [self] {
        if (self)
            self->show();
    });
}

void HoverName::left()
{
    if (m_work)
        m_work->cancel();
    hide();
}

void HoverName::show()
{
    if (m_label || !m_control->isVisible())
        return;
    // A menu or popover opened over the window holds the pointer; the control saw no leave.
    const QWidget *popup = QApplication::activePopupWidget();
    // A popup that is the control's own window does not count, so controls inside popups still get
    // labels.
    if (popup && popup != m_control->window())
        return;
    QWidget *host = m_control->window();
    // The nearest marked container above the control holds the label; without one it is the
    // window.
    for (QWidget *w = m_control->parentWidget(); w && w != host; w = w->parentWidget()) {
        if (w->property(hostProperty).toBool()) {
            host = w;
            break;
        }
    }
    const bool above = inherited(m_control, aboveProperty).toBool();
    const QVariant edgeValue = inherited(m_control, edgeProperty);
    const Qt::Alignment edge = edgeValue.isValid() ? Qt::Alignment(edgeValue.toInt()) : Qt::AlignHCenter;
    const QRect area = m_area.value_or(m_control->rect());
    // The shift is worked out in window coordinates, where the margins apply, and added to a
    // position in the host's. That works because the two differ only by an offset.
    const QRect inWindow(m_control->mapTo(m_control->window(), area.topLeft()), area.size());
    const std::optional<double> limit = m_control->window()->width() - 8.0;
    const double shift = hoverLabelShift(m_name, edge, QRectF(inWindow), limit);

    auto *label = new Label(m_name, host);
    const QRect control(m_control->mapTo(host, area.topLeft()), area.size());
    double x = control.center().x() - label->width() / 2.0;
    if (edge & Qt::AlignLeft)
        x = control.left();
    else if (edge & Qt::AlignRight)
        x = control.left() + control.width() - label->width();
    // `gap` reaches from the control to the label's far edge: its top edge when above, its bottom
    // edge when below. The label's own height is therefore part of it.
    const double y = above ? control.top() - gap : control.top() + control.height() + gap - labelHeight;
    label->move(int(std::lround(x + shift)), int(std::lround(y)));
    label->raise();
    label->show();
    m_label = label;
    fadeWidget(label, 0, 1, ReduceMotion::isOn() ? 0 : 0.12);
}

void HoverName::hide()
{
    if (!m_label)
        return;
    QPointer<QWidget> label = m_label;
    // Cleared before the fade, so entering again meanwhile makes a new label. The old one is
    // deleted when the fade ends, unless its host has already destroyed it, which leaves the
    // guarded pointer null.
    m_label = nullptr;
    fadeWidget(label, 1, 0, ReduceMotion::isOn() ? 0 : 0.1, [label] { delete label.data(); });
}
