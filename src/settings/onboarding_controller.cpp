#include "settings/onboarding_controller.h"

#include "platform/defaults.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "ui/window_utils.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr QSize panelSize(720, 520);
} // namespace

void OnboardingController::show(OnboardingStep step)
{
    if (m_window)
        m_window->close();

    auto *window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("Onboarding"));
    window->setFixedSize(panelSize);

    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(48, 48, 48, 48);
    auto *title = new QLabel(QStringLiteral("Welcome to Tavelko"), window);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addStretch();
    auto *done = new QPushButton(QStringLiteral("Done"), window);
    done->setDefault(true);
    QObject::connect(done, &QPushButton::clicked, window, [window] {
        platform().defaults->setBool(OnboardingKeys::onboardingDone, true);
        window->close();
    });
    layout->addWidget(done, 0, Qt::AlignHCenter);

    centerOnMouseScreen(window);
    platform().workspace->activate();
    window->show();
    window->raise();
    window->activateWindow();
    m_window = window;
    m_step = step;
}
