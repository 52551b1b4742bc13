/*
 * Puts an opacity effect on the widget, drives it with an animation, then removes the effect and
 * calls back. Both objects belong to the widget, so deleting it during the fade ends the fade and
 * `done` does not run.
 */
#include "ui/widget_fade.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QWidget>

void fadeWidget(QWidget *widget, double from, double to, double seconds, std::function<void()> done)
{
    if (seconds <= 0) {
        if (done)
            done();
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(from);
    widget->setGraphicsEffect(effect);
    auto *animation = new QVariantAnimation(widget);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(int(seconds * 1000));
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    animation->setEasingCurve(easeOut);
    QObject::connect(animation, &QVariantAnimation::valueChanged, effect,
        [effect](const QVariant &value) { effect->setOpacity(value.toDouble()); });
    QObject::connect(animation, &QVariantAnimation::finished, widget, [widget, done] {
        // Without the effect the widget is fully opaque again, whatever `to` was: after a fade to
        // 0 it stays out of sight only if `done` hides it.
        widget->setGraphicsEffect(nullptr);
        if (done)
            done();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
