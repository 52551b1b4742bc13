#pragma once

#include "settings/onboarding_content.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QVBoxLayout;
class QVariantAnimation;
class RepeatingTimer;

// What the guide asks of the rest of the application.
struct OnboardingServices
{
    // Turns screenshot copying on for the desktop's screenshot folder; false when it cannot.
    std::function<bool()> turnOnScreenshots;
    std::function<void()> requestAccessibilityTrust;
    // Starts a new copy at the step and ends this one.
    std::function<void(OnboardingStep)> relaunchIntoOnboarding;
};

// The guide's content: a picture, a title, a body, the page dots and the step's buttons, on
// the translucent surface. Moves between steps by itself; completing the guide calls onFinish.
class OnboardingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize size {720, 520};
    static constexpr double cornerRadius = 28;
    static constexpr double permissionCheckInterval = 1.0;
    static constexpr double stepFade = 0.25;

    OnboardingView(OnboardingStep step, OnboardingServices services, std::function<void()> onFinish,
        QWidget *parent = nullptr);
    ~OnboardingView() override;

    const OnboardingState &state() const { return m_state; }
    void perform(OnboardingAction action);
    // One tick of the permission poll.
    void checkPermission();

private:
    class PageIndicator;

    void setState(const OnboardingState &state);
    void rebuild();
    QWidget *illustration() const;
    QWidget *controls();
    void crossFade(const QPixmap &from);

    OnboardingState m_state;
    OnboardingServices m_services;
    std::function<void()> m_onFinish;
    std::unique_ptr<RepeatingTimer> m_permissionCheck;
    QWidget *m_content = nullptr;
    QWidget *m_page = nullptr;
    QLabel *m_fade = nullptr;
    QVariantAnimation *m_fadeAnimation = nullptr;
    quint64 m_shortcutsObserver = 0;
};
