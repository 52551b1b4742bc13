#pragma once

class QEasingCurve;

// How the board should show a change the viewport has just made. The viewport holds the final
// values at once; the board eases what it draws from the old values to them.
struct ViewportAnimation
{
    enum class Subject {
        View, // zoom and pan
        Notice, // the notice pill fading out
        ImagePill, // the picture pill fading out
    };
    enum class Curve { EaseInOut, EaseOut, Standard };

    Subject subject = Subject::View;
    Curve curve = Curve::EaseInOut;
    double duration = 0;

    QEasingCurve easing() const;

    bool operator==(const ViewportAnimation &) const = default;
};
